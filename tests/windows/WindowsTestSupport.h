#pragma once
// Helpers shared by the Windows-side tests.
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

// Dispatches this thread's messages until done() or the time-out; returns done().
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

inline void PumpFor(std::chrono::milliseconds duration) {
    const auto deadline = std::chrono::steady_clock::now() + duration;
    PumpUntil([&] { return std::chrono::steady_clock::now() > deadline; }, duration * 2);
}

// The folder of the running test program, where the build puts Vantle.exe as well.
inline std::wstring BuildFolder() {
    wchar_t path[MAX_PATH]{};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

// A plain top-level window of this thread that records the messages it is sent or posted.
class RecordingWindow {
public:
    explicit RecordingWindow(const wchar_t* title, bool visible = false);
    ~RecordingWindow();
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;

    HWND Handle() const { return window_; }
    void Destroy();

    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Message> received;
    UINT recordFrom = WM_USER; // only messages from this number on are kept

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window_ = nullptr;
};

inline RecordingWindow::RecordingWindow(const wchar_t* title, bool visible) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &RecordingWindow::Proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VantleTestRecordingWindow";
    RegisterClassW(&windowClass);
    window_ =
        CreateWindowExW(0, windowClass.lpszClassName, title, WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0),
                        0, 0, 200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

inline RecordingWindow::~RecordingWindow() {
    Destroy();
}

inline void RecordingWindow::Destroy() {
    if (window_) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
        window_ = nullptr;
    }
}

inline LRESULT CALLBACK RecordingWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<RecordingWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message >= self->recordFrom)
        self->received.push_back({message, wParam, lParam});
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace TestSupport
