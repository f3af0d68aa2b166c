// The top-level window helpers and the palette search against real windows.
#include "MainUI.h"
#include "PaletteActivation.h"
#include "Tarn.Windows.h"
#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using TestSupport::RecordingWindow;
using namespace std::chrono_literals;

namespace {

std::vector<HWND> AllTopLevelWindows() {
    std::vector<HWND> windows;
    Tarn::Windows::EnumerateWindows([&](HWND window, bool&) { windows.push_back(window); });
    return windows;
}

TEST(EnumerateWindows, IncludesHiddenWindowsAndStopsWhenAsked) {
    RecordingWindow hidden(L"hidden window");
    const auto all = AllTopLevelWindows();
    EXPECT_NE(std::find(all.begin(), all.end(), hidden.Handle()), all.end());
    ASSERT_GE(all.size(), 2u);

    int calls = 0;
    Tarn::Windows::EnumerateWindows([&](HWND, bool& continueEnumeration) {
        ++calls;
        continueEnumeration = calls < 2;
    });
    EXPECT_EQ(calls, 2);
}

// The callable is the caller's own, borrowed for the call: one that cannot be copied or
// moved is called as it is, and a const one through its const call.
TEST(EnumerateWindows, CallsTheCallersOwnCallableNotACopy) {
    RecordingWindow window(L"one");
    struct Visit {
        Visit() = default;
        Visit(const Visit&) = delete;
        Visit& operator=(const Visit&) = delete;
        void operator()(HWND, bool& continueEnumeration) {
            calledAs = this;
            ++calls;
            continueEnumeration = false;
        }
        const Visit* calledAs = nullptr;
        int calls = 0;
    } visit;
    Tarn::Windows::EnumerateWindows(visit);
    EXPECT_EQ(visit.calledAs, &visit);
    EXPECT_EQ(visit.calls, 1) << "stopped after the first window";

    std::vector<HWND> seen;
    const auto collect = [&seen](HWND each, bool&) { seen.push_back(each); };
    Tarn::Windows::EnumerateWindows(collect);
    EXPECT_NE(std::find(seen.begin(), seen.end(), window.Handle()), seen.end());
}

TEST(EnumerateWindows, ExceptionFromTheCallableReachesTheCallerAfterTheEnumeration) {
    RecordingWindow a(L"a"), b(L"b");
    int calls = 0;
    EXPECT_THROW(Tarn::Windows::EnumerateWindows([&](HWND, bool&) {
                     if (++calls == 2)
                         throw std::runtime_error("from the callable");
                 }),
                 std::runtime_error);
    EXPECT_EQ(calls, 2) << "the enumeration stops at the exception";
}

TEST(GetWindowTitle, ReadsAtMost255Characters) {
    RecordingWindow empty(L"");
    EXPECT_EQ(Tarn::Windows::GetWindowTitle(empty.Handle()), L"");
    const std::wstring longTitle(300, L'x');
    RecordingWindow longOne(longTitle.c_str());
    EXPECT_EQ(Tarn::Windows::GetWindowTitle(longOne.Handle()), std::wstring(255, L'x'));
    RecordingWindow plain(L"Command Palette");
    EXPECT_EQ(Tarn::Windows::GetWindowTitle(plain.Handle()), L"Command Palette");
}

TEST(GetWindowTitle, ReadsTheTitleOfABusyThreadsWindowWithoutWaitingForIt) {
    // A window of another thread of this process whose thread takes no message until told.
    HWND window = nullptr;
    const Tarn::UniqueHandle<HANDLE, CloseHandle> created(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread owner([&] {
        RecordingWindow busy(L"Command Palette");
        window = busy.Handle();
        SetEvent(created.get());
        WaitForSingleObject(release.get(), 10000);
    });
    ASSERT_EQ(WaitForSingleObject(created.get(), 5000), WAIT_OBJECT_0);
    const ULONGLONG began = GetTickCount64();
    const std::wstring title = Tarn::Windows::GetWindowTitle(window);
    const ULONGLONG took = GetTickCount64() - began;
    SetEvent(release.get());
    owner.join();
    EXPECT_EQ(title, L"Command Palette");
    EXPECT_LT(took, 5000u) << "the title was read by sending the busy thread a message";
}

TEST(GetCommandPaletteAppHWND, NoWindowMeansZero) {
    EXPECT_EQ(MainUI::GetCommandPaletteAppHWND(), nullptr);
}

TEST(GetCommandPaletteAppHWND, OnlyTheExactTitleMatches) {
    const std::array<const wchar_t*, 5> nearMisses{L"command palette", L"COMMAND PALETTE",
                                                   L"Command Palette ", L" Command Palette",
                                                   L"Command Palette - Settings"};
    std::vector<std::unique_ptr<RecordingWindow>> windows;
    for (const wchar_t* title : nearMisses)
        windows.push_back(std::make_unique<RecordingWindow>(title, true));
    EXPECT_EQ(MainUI::GetCommandPaletteAppHWND(), nullptr);

    RecordingWindow hiddenPalette(L"Command Palette");
    EXPECT_EQ(MainUI::GetCommandPaletteAppHWND(), hiddenPalette.Handle()) << "a hidden window matches";
}

TEST(GetCommandPaletteAppHWND, FirstInEnumerationOrderWins) {
    RecordingWindow first(L"Command Palette"), second(L"Command Palette");
    HWND expected = nullptr;
    for (HWND window : AllTopLevelWindows()) {
        if (window == first.Handle() || window == second.Handle()) {
            expected = window;
            break;
        }
    }
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(MainUI::GetCommandPaletteAppHWND(), expected);
}

TEST(SendTrayClick, PostsPressThenReleaseToALiveWindow) {
    RecordingWindow palette(L"Command Palette");
    MainUI::SendTrayClick(palette.Handle());
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return palette.received.size() >= 2; }, 2s));
    TestSupport::PumpFor(50ms);
    ASSERT_EQ(palette.received.size(), 2u);
    EXPECT_EQ(palette.received[0].message, 0x0401u);
    EXPECT_EQ(palette.received[0].wParam, 0u);
    EXPECT_EQ(palette.received[0].lParam, 0x0201);
    EXPECT_EQ(palette.received[1].message, 0x0401u);
    EXPECT_EQ(palette.received[1].lParam, 0x0202);
}

TEST(SendTrayClick, PostsNothingToADestroyedWindow) {
    RecordingWindow palette(L"Command Palette");
    HWND gone = palette.Handle();
    palette.Destroy();
    MainUI::SendTrayClick(gone);
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0x0401, 0x0401, PM_NOREMOVE));
}

// Makes window the foreground window by the test's own call, so that what follows starts
// from another window in front than the one asked for.
void PutInFront(HWND window) {
    SetForegroundWindow(window);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return GetForegroundWindow() == window; }, 2s));
}

TEST(ForceForeground, AWindowThatIsGoneChangesNothingAndTheNextOneIsBroughtForward) {
    RecordingWindow front(L"other", true), later(L"Command Palette", true);
    PutInFront(later.Handle());
    MainUI::ForceForeground(front.Handle());
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return GetForegroundWindow() == front.Handle(); }, 2s))
        << "the window was not brought forward";
    HWND gone = nullptr;
    {
        RecordingWindow palette(L"Command Palette", true);
        gone = palette.Handle();
        PutInFront(front.Handle());
    }
    MainUI::ForceForeground(gone);
    TestSupport::PumpFor(300ms);
    EXPECT_EQ(GetForegroundWindow(), front.Handle()) << "the stale handle moved the foreground";
    ASSERT_NE(GetForegroundWindow(), later.Handle());
    MainUI::ForceForeground(later.Handle());
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return GetForegroundWindow() == later.Handle(); }, 2s))
        << "the foreground helper still serves";
}

TEST(ForceForeground, MakesAWindowOfThisThreadTheForegroundWindow) {
    // Created first, so the other window is in front of it to begin with.
    RecordingWindow palette(L"Command Palette", true), other(L"other", true);
    PutInFront(other.Handle());
    MainUI::ForceForeground(other.Handle());
    MainUI::ForceForeground(palette.Handle());
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return GetForegroundWindow() == palette.Handle(); }, 2s));
    TestSupport::PumpFor(300ms);
    EXPECT_EQ(GetForegroundWindow(), palette.Handle()) << "the requests were served out of order";
}

// A visible window on a thread of its own that answers the foreground helper's check and
// then, the first time it is activated, keeps its thread busy for a while: a palette stuck
// in its activation, holding up whoever activates it. The thread's other window is in
// front to begin with, so the helper joins this thread's input and its activation calls
// wait for the thread.
class StuckWindow {
public:
    explicit StuckWindow(DWORD holdMilliseconds) : hold_(holdMilliseconds) {
        thread_ = std::thread([this] { Run(); });
        WaitForSingleObject(created_.get(), 5000);
    }
    ~StuckWindow() {
        PostMessageW(front_, WM_CLOSE, 0, 0);
        PostMessageW(window_, WM_CLOSE, 0, 0);
        thread_.join();
    }
    HWND Handle() const { return window_; }
    HWND Front() const { return front_; }
    int Activations() const { return activations_.load(); }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<StuckWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && window == self->window_ && message == WM_NCACTIVATE && wParam) {
            if (self->activations_.fetch_add(1) == 0)
                Sleep(self->hold_);
        }
        if (message == WM_CLOSE) {
            DestroyWindow(window);
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    void Run() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &StuckWindow::Proc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"VantleTestStuckWindow";
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, windowClass.lpszClassName, L"Command Palette", WS_OVERLAPPEDWINDOW, 300,
                                  0, 200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ShowWindow(window_, SW_SHOWNOACTIVATE);
        front_ =
            CreateWindowExW(0, windowClass.lpszClassName, L"stuck front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                            200, 200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetForegroundWindow(front_);
        SetEvent(created_.get());
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0)
            DispatchMessageW(&message);
    }

    DWORD hold_;
    std::atomic<int> activations_{0};
    HWND window_ = nullptr;
    HWND front_ = nullptr;
    Tarn::UniqueHandle<HANDLE, CloseHandle> created_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::thread thread_;
};

// How often window was activated since its record was last cleared.
std::size_t Activations(const RecordingWindow& window) {
    return static_cast<std::size_t>(
        std::count_if(window.received.begin(), window.received.end(), [](const auto& m) {
            return m.message == WM_ACTIVATE && LOWORD(m.wParam) != WA_INACTIVE;
        }));
}

// The helper hands the foreground on with SetForegroundWindow, which posts to the window's
// thread and does not wait for it; only when the system refuses that does it join the
// foreground thread's input, where a window that stops answering could hold it, and such a
// helper would be left behind. Wine never refuses SetForegroundWindow, so what this test
// can show is that a window whose thread is stuck inside its activation holds up neither
// the helper nor the request after it, and leaves no helper behind.
TEST(ForceForeground, AWindowStuckInItsActivationHoldsUpNeitherTheHelperNorTheNextRequest) {
    RecordingWindow front(L"front", true), late(L"late", true);
    late.recordFrom = WM_ACTIVATE;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        StuckWindow stuck(1600);
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return GetForegroundWindow() == stuck.Front(); }, 3s));
        late.received.clear();
        MainUI::ForceForeground(stuck.Handle());
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return stuck.Activations() == 1; }, 3s))
            << "the window is stuck";
        MainUI::ForceForeground(late.Handle());
        EXPECT_TRUE(TestSupport::PumpUntil([&] { return Activations(late) >= 1; }, 1s))
            << "the request after the stuck window waited for it";
        EXPECT_EQ(MainUI::AbandonedForegroundHelpers(), 0) << "a helper was left behind";
        MainUI::ForceForeground(front.Handle());
        EXPECT_TRUE(TestSupport::PumpUntil([&] { return GetForegroundWindow() == front.Handle(); }, 3s))
            << "the helper brings the next window forward";
    }
}

} // namespace
