// The keyboard hook on its own thread, against keys injected with SendInput while the
// test's thread, standing in for the main thread, reads no messages.
#include "MainUI.h"
#include "Tarn.Ui.MessageThread.h"
#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <initializer_list>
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

void TapHarmless() { Inject({{Harmless, true}, {Harmless, false}}); }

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
    void SetUp() override {
        MainUI::InstallKeyboardHook();
        ASSERT_NE(HookStatus.handle.load(), nullptr) << "installed before InstallKeyboardHook returns";
    }
    void TearDown() override {
        MainUI::RemoveKeyboardHook();
        EXPECT_EQ(HookStatus.handle.load(), nullptr) << "removed when its thread ends";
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
    Inject({{VK_LWIN, true}, {'S', true}, {'S', false}, {VK_LWIN, false}});
    // A sent request would be handled inside PeekMessage and arm the timer; a posted one
    // waits in the queue, where PeekMessage finds it.
    MSG request{};
    EXPECT_TRUE(WaitBlocked(
        [&] {
            return PeekMessageW(&request, form.Handle(), MainUI::WM_PALETTE_REQUEST, MainUI::WM_PALETTE_REQUEST,
                                PM_REMOVE) != FALSE;
        },
        2s));
    EXPECT_FALSE(form.Delayed1Run.Enabled());
}

TEST_F(KeyboardHook, WatchdogInstallsTheHookAgainAfterItWasRemovedBehindItsBack) {
    const unsigned installations = HookStatus.installations.load();
    ASSERT_TRUE(UnhookWindowsHookEx(HookStatus.handle.load()));
    ASSERT_TRUE(TypeUntil([&] { return HookStatus.installations.load() > installations; }, 5s))
        << "no new installation after the hook was removed";
    const unsigned before = HookStatus.keyDownsSeen.load();
    TapHarmless();
    EXPECT_TRUE(WaitBlocked([&] { return HookStatus.keyDownsSeen.load() > before; }, 1s)) << "the hook is called again";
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

TEST_F(KeyboardHook, ALastingDisagreementInstallsAtMostOnceASecond) {
    Tarn::Ui::MessageThread rival;
    ASSERT_TRUE(rival.Start({.setUp =
                                 [] {
                                     InstallRival();
                                     SetTimer(nullptr, 0, 100, nullptr);
                                 },
                             .threadMessage =
                                 [](const MSG& message) {
                                     if (message.message == WM_TIMER)
                                         InstallRival();
                                 },
                             .tearDown =
                                 [] {
                                     UnhookWindowsHookEx(std::exchange(Rival, nullptr));
                                 }},
                            5000));
    const unsigned installations = HookStatus.installations.load();
    const ULONGLONG began = GetTickCount64();
    TypeUntil([] { return false; }, 4s);
    const double seconds = static_cast<double>(GetTickCount64() - began) / 1000.0;
    const unsigned more = HookStatus.installations.load() - installations;
    EXPECT_TRUE(rival.Stop(5000));
    EXPECT_GE(more, 1u) << "the watchdog noticed the keys its hook missed";
    EXPECT_LE(more, static_cast<unsigned>(seconds) + 1) << "over " << seconds << " s";
}

} // namespace
