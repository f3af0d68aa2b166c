// The keyboard hook on its own thread, against keys injected with SendInput while the
// test's thread, standing in for the main thread, reads no messages.
#include "MainUI.h"
#include "NotificationWatch.h"
#include "Tarn.Windows.MessageThread.h"
#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using MainUI::HookStatus;

namespace {

constexpr WORD Harmless = VK_F24; // no program here reacts to it

void Inject(std::initializer_list<std::pair<WORD, bool>> keys) {
    std::vector<INPUT> inputs;
    for (const auto& [vk, down] : keys) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void TapHarmless() {
    Inject({{Harmless, true}, {Harmless, false}});
}

// Waits without reading this thread's messages, as a busy main thread would.
bool WaitBlocked(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        Sleep(5);
    }
    return true;
}

// Taps the harmless key every 20 ms until done() or the time-out.
bool TypeUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        TapHarmless();
        Sleep(20);
    }
    return true;
}

class KeyboardHook : public ::testing::Test {
protected:
    // As the program's start-up and shutdown do: the notification watch, which the hook
    // asks about the program in front, around the hook.
    void SetUp() override {
        MainUI::NotificationWatch::Start();
        MainUI::InstallKeyboardHook();
        ASSERT_NE(HookStatus.handle.load(), nullptr) << "installed before InstallKeyboardHook returns";
    }
    void TearDown() override {
        MainUI::RemoveKeyboardHook();
        EXPECT_EQ(HookStatus.handle.load(), nullptr) << "removed when its thread ends";
        MainUI::NotificationWatch::Stop();
    }
};

TEST_F(KeyboardHook, SeesEveryKeyWhileTheMainThreadIsBlocked) {
    for (int i = 0; i < 5; ++i) {
        const unsigned before = HookStatus.keyDownsSeen.load();
        TapHarmless();
        EXPECT_TRUE(WaitBlocked([&] { return HookStatus.keyDownsSeen.load() > before; }, 1s)) << "key " << i;
    }
}

TEST_F(KeyboardHook, AsksTheMainWindowForThePaletteWithAPostedMessage) {
    MainUI::TMainForm form;
    MainUI::PublishMainWindow(form.Handle()); // as the start-up does once the window is complete
    Inject({{VK_LWIN, true}, {'S', true}, {'S', false}, {VK_LWIN, false}});
    // A sent request would be handled inside PeekMessage and arm the timer; a posted one
    // waits in the queue, where PeekMessage finds it.
    MSG request{};
    EXPECT_TRUE(WaitBlocked(
        [&] {
            return PeekMessageW(&request, form.Handle(), MainUI::WM_PALETTE_REQUEST,
                                MainUI::WM_PALETTE_REQUEST, PM_REMOVE) != FALSE;
        },
        2s));
    EXPECT_FALSE(form.Delayed1Run.Enabled());
    MainUI::WithdrawMainWindow(form.Handle());
}

TEST_F(KeyboardHook, WatchdogInstallsTheHookAgainAfterItWasRemovedBehindItsBack) {
    const unsigned installations = HookStatus.installations.load();
    ASSERT_TRUE(UnhookWindowsHookEx(HookStatus.handle.load()));
    ASSERT_TRUE(TypeUntil([&] { return HookStatus.installations.load() > installations; }, 5s))
        << "no new installation after the hook was removed";
    const unsigned before = HookStatus.keyDownsSeen.load();
    TapHarmless();
    EXPECT_TRUE(WaitBlocked([&] { return HookStatus.keyDownsSeen.load() > before; }, 1s))
        << "the hook is called again";
}

// Another program's hook, installed after Vantle's and so called before it, that swallows
// the harmless key and puts itself in front again every 100 ms.
HHOOK Rival = nullptr;

LRESULT CALLBACK SwallowHarmless(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam)->vkCode == Harmless)
        return 1;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void InstallRival() {
    HHOOK previous = std::exchange(Rival, SetWindowsHookExW(WH_KEYBOARD_LL, &SwallowHarmless, nullptr, 0));
    if (previous)
        UnhookWindowsHookEx(previous);
}

bool StartRival(Tarn::Windows::MessageThread& rival) {
    return rival.Start({.setUp =
                            [] {
                                InstallRival();
                                SetTimer(nullptr, 0, 100, nullptr);
                            },
                        .threadMessage =
                            [](const MSG& message) {
                                if (message.message == WM_TIMER)
                                    InstallRival();
                            },
                        .tearDown = [] { UnhookWindowsHookEx(std::exchange(Rival, nullptr)); }},
                       5000);
}

TEST_F(KeyboardHook, ALastingDisagreementInstallsAtMostOnceASecond) {
    Tarn::Windows::MessageThread rival;
    ASSERT_TRUE(StartRival(rival));
    const unsigned installations = HookStatus.installations.load();
    const ULONGLONG began = GetTickCount64();
    TypeUntil([] { return false; }, 4s);
    const double seconds = static_cast<double>(GetTickCount64() - began) / 1000.0;
    const unsigned more = HookStatus.installations.load() - installations;
    EXPECT_TRUE(rival.Stop(5000));
    EXPECT_GE(more, 1u) << "the watchdog noticed the keys its hook missed";
    EXPECT_LE(more, static_cast<unsigned>(seconds) + 1) << "over " << seconds << " s";
}

// A hook of the test's own on a thread of its own, installed while Vantle's is away, so
// that Vantle's, once back, is called before it: it counts the key-downs it is passed.
HHOOK Witness = nullptr;
std::atomic<int> WitnessSawS{0}, WitnessSawHarmless{0};

LRESULT CALLBACK CountKeyDowns(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && (wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN)) {
        const DWORD vk = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam)->vkCode;
        if (vk == 'S')
            ++WitnessSawS;
        if (vk == Harmless)
            ++WitnessSawHarmless;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void InjectWindowsS() {
    Inject({{VK_LWIN, true}, {'S', true}, {'S', false}, {VK_LWIN, false}});
}

TEST_F(KeyboardHook, PausedNoHookOfVantlesIsInstalledAndTheWatchdogRestsUntilResumed) {
    MainUI::SetPaused(true);
    ASSERT_TRUE(WaitBlocked([] { return HookStatus.handle.load() == nullptr; }, 2s)) << "the hook removed";
    Tarn::Windows::MessageThread witness;
    ASSERT_TRUE(witness.Start(
        {.setUp = [] { Witness = SetWindowsHookExW(WH_KEYBOARD_LL, &CountKeyDowns, nullptr, 0); },
         .threadMessage = {},
         .tearDown = [] { UnhookWindowsHookEx(std::exchange(Witness, nullptr)); }},
        5000));
    ASSERT_NE(Witness, nullptr);

    const unsigned installations = HookStatus.installations.load();
    const int sBefore = WitnessSawS.load();
    InjectWindowsS();
    EXPECT_TRUE(WaitBlocked([&] { return WitnessSawS.load() > sBefore; }, 2s))
        << "Windows+S passes while paused";
    // Keys no hook of Vantle's sees, for longer than the watchdog waits before it acts.
    const int harmlessBefore = WitnessSawHarmless.load();
    TypeUntil([] { return false; }, 1500ms);
    EXPECT_GT(WitnessSawHarmless.load(), harmlessBefore + 3);
    EXPECT_EQ(HookStatus.installations.load(), installations)
        << "the watchdog installed the hook while paused";
    EXPECT_EQ(HookStatus.handle.load(), nullptr);

    MainUI::SetPaused(false);
    ASSERT_TRUE(WaitBlocked([] { return HookStatus.handle.load() != nullptr; }, 2s)) << "installed again";
    const int sResumed = WitnessSawS.load();
    const int harmlessResumed = WitnessSawHarmless.load();
    InjectWindowsS();
    TapHarmless(); // reaches the witness after the chord has gone through Vantle's hook
    EXPECT_TRUE(WaitBlocked([&] { return WitnessSawHarmless.load() > harmlessResumed; }, 2s));
    EXPECT_EQ(WitnessSawS.load(), sResumed) << "Vantle's hook, in front again, takes Windows+S";
    EXPECT_TRUE(witness.Stop(5000));
}

// This test's own program, with a window in front, stands in for a remote-desktop client
// whose hook takes the keys before Vantle's.
std::wstring ThisProgramsFileName() {
    wchar_t path[MAX_PATH]{};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring_view whole(path);
    return std::wstring(whole.substr(whole.find_last_of(L"\\/") + 1));
}

TEST_F(KeyboardHook, TheWatchdogLeavesTheHookOfAProgramInFrontOnTheListInFront) {
    const Tarn::UniqueHandle<HWND, DestroyWindow> client(CreateWindowExW(
        0, L"STATIC", L"Client", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(client);
    SetForegroundWindow(client.get());
    ASSERT_EQ(GetForegroundWindow(), client.get());
    MainUI::UseIgnoredPrograms({ThisProgramsFileName()});
    Tarn::Windows::MessageThread rival;
    ASSERT_TRUE(StartRival(rival));

    const unsigned installations = HookStatus.installations.load();
    // Longer than the watchdog waits after an installation, with every key missed.
    TypeUntil([] { return false; }, 2500ms);
    EXPECT_EQ(HookStatus.installations.load(), installations) << "installed in front of the client's hook";

    MainUI::UseIgnoredPrograms({});
    EXPECT_TRUE(TypeUntil([&] { return HookStatus.installations.load() > installations; }, 5s))
        << "with no program on the list, the missed keys count again";
    EXPECT_TRUE(rival.Stop(5000));
}

// A game in full screen takes the keys with a hook of its own, and the shortcut is left
// to it; the watchdog must not push Vantle's hook in front of it for that. Taken in full
// screen too, the missed keys count again.
TEST_F(KeyboardHook, TheWatchdogLeavesTheHookOfAProgramInFullScreenInFront) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor));
    const RECT& r = monitor.rcMonitor;
    const Tarn::UniqueHandle<HWND, DestroyWindow> game(
        CreateWindowExW(0, L"STATIC", L"Game", WS_POPUP | WS_VISIBLE, r.left, r.top, r.right - r.left,
                        r.bottom - r.top, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(game);
    SetForegroundWindow(game.get());
    ASSERT_EQ(GetForegroundWindow(), game.get());
    MainUI::UseIgnoredPrograms({}); // not on the list: full screen is the reason
    MainUI::UseFullScreenRule(true);
    Tarn::Windows::MessageThread rival;
    ASSERT_TRUE(StartRival(rival));

    const unsigned installations = HookStatus.installations.load();
    TypeUntil([] { return false; }, 2500ms);
    EXPECT_EQ(HookStatus.installations.load(), installations) << "installed in front of the game's hook";

    MainUI::UseFullScreenRule(false);
    EXPECT_TRUE(TypeUntil([&] { return HookStatus.installations.load() > installations; }, 5s))
        << "with the shortcut taken in full screen, the missed keys count again";
    EXPECT_TRUE(rival.Stop(5000));
}

} // namespace
