#include "Tarn.Windows.MessageThread.h"

#include <atomic>
#include <exception>
#include <utility>

namespace Tarn::Windows {
namespace {

constexpr wchar_t WindowClass[] = L"TarnMessageThread";
// The messages Post hands on: the private ones.
constexpr UINT FirstPrivateMessage = WM_USER;
constexpr UINT LastPrivateMessage = 0xBFFF;

} // namespace

// What the thread uses is its own, so a thread left running after Stop gave up on it
// never touches an object that is gone. The starting side keeps a share for the window.
struct MessageThread::Shared {
    Body body;
    UniqueHandle<HANDLE, CloseHandle> ready{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<HWND> window{nullptr}; // set by the thread while its window exists
    std::exception_ptr escaped;        // from a handler, carried out of the window procedure
};

MessageThread::~MessageThread() {
    Stop(0);
}

bool MessageThread::Start(Body body, DWORD timeoutMilliseconds) {
    if (thread_)
        return false;
    auto shared = std::make_shared<Shared>();
    shared->body = std::move(body);
    if (!shared->ready)
        return false;
    // The thread takes over its share once it runs; the ready event is duplicated so this
    // side can wait on it whatever the thread does.
    UniqueHandle<HANDLE, CloseHandle> readyHere;
    DuplicateHandle(GetCurrentProcess(), shared->ready.get(), GetCurrentProcess(), readyHere.put(), 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    if (!readyHere)
        return false;
    auto theirs = std::make_unique<std::shared_ptr<Shared>>(shared);
    thread_.reset(CreateThread(nullptr, shared->body.stackBytes, &MessageThread::Main, theirs.get(),
                               STACK_SIZE_PARAM_IS_A_RESERVATION, &id_));
    if (!thread_) {
        id_ = 0;
        return false;
    }
    static_cast<void>(theirs.release()); // the thread's now: Main takes it over
    shared_ = std::move(shared);
    return WaitForSingleObject(readyHere.get(), timeoutMilliseconds) == WAIT_OBJECT_0;
}

bool MessageThread::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
    if (!thread_)
        return false;
    // Before the thread has its window, to its queue: its own loop takes that.
    if (HWND window = shared_ ? shared_->window.load() : nullptr)
        return PostMessageW(window, message, wParam, lParam) != FALSE;
    return PostThreadMessageW(id_, message, wParam, lParam) != FALSE;
}

bool MessageThread::Stop(DWORD timeoutMilliseconds) {
    if (!thread_)
        return true;
    // A loop other than the thread's own ends for this too, and hands it on.
    PostThreadMessageW(id_, WM_QUIT, 0, 0);
    const bool ended = WaitForSingleObject(thread_.get(), timeoutMilliseconds) == WAIT_OBJECT_0;
    thread_.reset();
    shared_.reset();
    id_ = 0;
    return ended;
}

LRESULT CALLBACK MessageThread::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* shared = static_cast<Shared*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(shared));
    }
    auto* shared = reinterpret_cast<Shared*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!shared || message < FirstPrivateMessage || message > LastPrivateMessage ||
        !shared->body.threadMessage)
        return DefWindowProcW(window, message, wParam, lParam);
    const MSG posted{.hwnd = window,
                     .message = message,
                     .wParam = wParam,
                     .lParam = lParam,
                     .time = static_cast<DWORD>(GetMessageTime()),
                     .pt = {}};
    try {
        shared->body.threadMessage(posted);
    } catch (...) {
        // Nothing crosses the window procedure: the thread's loop throws it on, as it would
        // have from a message it took itself.
        if (!shared->escaped)
            shared->escaped = std::current_exception();
    }
    return 0;
}

DWORD WINAPI MessageThread::Main(void* parameter) {
    const std::shared_ptr<Shared> shared = std::move(
        *std::unique_ptr<std::shared_ptr<Shared>>(static_cast<std::shared_ptr<Shared>*>(parameter)));
    MSG message;
    PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE); // the queue, before anyone posts
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &MessageThread::WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = WindowClass;
    RegisterClassExW(&windowClass); // once per process; later threads find it there
    // Message-only: not enumerated, and no broadcast reaches it. Without it, the thread
    // still takes what is posted to its queue from its own loop.
    HWND window = CreateWindowExW(0, WindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), shared.get());
    shared->window.store(window);
    if (shared->body.setUp)
        shared->body.setUp();
    SetEvent(shared->ready.get());
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!message.hwnd) {
            if (shared->body.threadMessage)
                shared->body.threadMessage(message);
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
        if (shared->escaped)
            std::rethrow_exception(std::exchange(shared->escaped, nullptr));
    }
    shared->window.store(nullptr);
    if (window)
        DestroyWindow(window);
    if (shared->body.tearDown)
        shared->body.tearDown();
    return 0;
}

} // namespace Tarn::Windows
