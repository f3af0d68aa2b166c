// The shortcut in full screen: what counts as full screen, the user's setting, and the
// three quick presses that take the shortcut anyway.
#include "FullScreen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

using namespace MainUI;

namespace {

using NS = NotificationState;

constexpr ScreenRect Monitor{0, 0, 1920, 1080};
constexpr ScreenRect SecondMonitor{1920, 0, 4480, 1440};
constexpr ScreenRect Covering = Monitor;
constexpr ScreenRect Larger{-8, -8, 1928, 1088}; // a maximised window's frame reaches past its monitor
constexpr ScreenRect Ordinary{300, 300, 700, 600};
constexpr ScreenRect OneShort{0, 0, 1920, 1079}; // a taskbar's edge left free
constexpr ScreenRect Minimised{-32000, -32000, -31840, -31972};

struct Case {
    const char* name;
    std::optional<NS> notification;
    std::optional<ScreenRect> window;
    std::optional<ScreenRect> monitor;
    bool desktopOrShell;
    bool fullScreen;
    bool framed = false;
};

const Case Cases[] = {
    // Each notification state, with an ordinary window in front.
    {"NotPresent", NS::NotPresent, Ordinary, Monitor, false, false},
    {"BusyAloneIsNotEnough", NS::Busy, Ordinary, Monitor, false, false},
    {"Direct3DFullScreen", NS::RunningD3DFullScreen, Ordinary, Monitor, false, true},
    {"PresentationMode", NS::PresentationMode, Ordinary, Monitor, false, true},
    {"AcceptsNotifications", NS::AcceptsNotifications, Ordinary, Monitor, false, false},
    {"QuietTime", NS::QuietTime, Ordinary, Monitor, false, false},
    {"StoreApp", NS::App, Ordinary, Monitor, false, false},
    {"StateNotKnown", std::nullopt, Ordinary, Monitor, false, false},
    // A window covering its monitor, whatever the state says (Wine always says it accepts).
    {"BusyAndCovering", NS::Busy, Covering, Monitor, false, true},
    {"AcceptsAndCovering", NS::AcceptsNotifications, Covering, Monitor, false, true},
    {"NotKnownAndCovering", std::nullopt, Covering, Monitor, false, true},
    {"QuietTimeAndCovering", NS::QuietTime, Covering, Monitor, false, true},
    {"BorderlessReachingPastItsMonitor", NS::Busy, Larger, Monitor, false, true},
    // A maximised window with a hidden taskbar covers its monitor with its frame.
    {"MaximisedWithItsFrame", NS::AcceptsNotifications, Larger, Monitor, false, false, true},
    {"FramedCoveringExactly", std::nullopt, Covering, Monitor, false, false, true},
    {"FramedInDirect3DFullScreen", NS::RunningD3DFullScreen, Larger, Monitor, false, true, true},
    {"FramedInPresentationMode", NS::PresentationMode, Ordinary, Monitor, false, true, true},
    {"OnePixelShort", NS::Busy, OneShort, Monitor, false, false},
    {"Minimised", NS::Busy, Minimised, Monitor, false, false},
    {"CoversTheSecondMonitor", std::nullopt, SecondMonitor, SecondMonitor, false, true},
    {"CoversTheFirstWhileOnTheSecond", std::nullopt, Covering, SecondMonitor, false, false},
    {"RectangleUnreadable", NS::Busy, std::nullopt, Monitor, false, false},
    {"OnNoMonitor", NS::Busy, Covering, std::nullopt, false, false},
    {"EmptyMonitor", NS::Busy, Covering, ScreenRect{}, false, false},
    // The desktop and the shell's windows cover their monitor and are no full screen.
    {"Desktop", NS::AcceptsNotifications, Covering, Monitor, true, false},
    {"ShellWindowWhileBusy", NS::Busy, Covering, Monitor, true, false},
    // ...unless the state itself says so.
    {"ShellInFrontOfAPresentation", NS::PresentationMode, Covering, Monitor, true, true},
    {"ShellWithDirect3D", NS::RunningD3DFullScreen, Ordinary, Monitor, true, true},
};

TEST(FullScreen, IsFullScreenByTheStateOrByAWindowCoveringItsMonitor) {
    for (const Case& c : Cases) {
        const ForegroundFacts facts{.notification = c.notification,
                                    .window = c.window,
                                    .monitor = c.monitor,
                                    .desktopOrShell = c.desktopOrShell,
                                    .framed = c.framed};
        EXPECT_EQ(IsFullScreen(facts), c.fullScreen) << c.name;
    }
}

const ForegroundFacts Game{.notification = NS::AcceptsNotifications, .window = Covering, .monitor = Monitor};
const ForegroundFacts Editor{
    .notification = NS::AcceptsNotifications, .window = Ordinary, .monitor = Monitor};
constexpr std::uintptr_t GameWindow = 0x1234;
constexpr std::uintptr_t OtherGameWindow = 0x5678;

struct Press {
    std::uint64_t at;
    bool leftToProgram;
    std::uintptr_t window = GameWindow;
    const ForegroundFacts* facts = &Game;
};

struct Sequence {
    const char* name;
    bool setting;
    std::vector<Press> presses;
};

const Sequence Sequences[] = {
    {"OrdinaryWindowFires", true, {{1000, false, 1, &Editor}, {1100, false, 1, &Editor}}},
    {"SettingOffFiresInFullScreen", false, {{1000, false}, {1100, false}, {1200, false}}},
    {"ThirdWithinTwoSecondsFires", true, {{1000, true}, {1500, true}, {2000, false}}},
    {"ThirdAtExactlyTwoSecondsFires", true, {{1000, true}, {2000, true}, {3000, false}}},
    {"ThirdJustAfterTwoSecondsDoesNot", true, {{1000, true}, {2000, true}, {3001, true}}},
    // ...but it and the second start a new run, which the next press completes.
    {"RunSlidesOn", true, {{1000, true}, {2000, true}, {3001, true}, {3500, false}}},
    {"FirstTooOldSecondCounts", true, {{0, true}, {2500, true}, {2600, true}, {2700, false}}},
    {"CountStartsAgainAfterBreakingThrough",
     true,
     {{1000, true}, {1100, true}, {1200, false}, {1300, true}, {1400, true}, {1500, false}}},
    {"SlowPressesNeverBreakThrough", true, {{0, true}, {2100, true}, {4200, true}, {6300, true}}},
    {"AnotherWindowStartsAgain",
     true,
     {{1000, true},
      {1100, true},
      {1200, true, OtherGameWindow},
      {1300, true, OtherGameWindow},
      {1400, false, OtherGameWindow}}},
    {"APressOutsideFullScreenStartsAgain",
     true,
     {{1000, true},
      {1100, true},
      {1150, false, GameWindow, &Editor},
      {1200, true},
      {1300, true},
      {1400, false}}},
    {"AClockGoingBackStartsAgain",
     true,
     {{5000, true}, {5100, true}, {100, true}, {200, true}, {300, false}}},
};

constexpr Shortcut WindowsS{};
constexpr Shortcut CtrlAltK{.modifiers = Modifier::Ctrl | Modifier::Alt, .key = 'K'};

// A press left alone is swallowed when Windows owns the shortcut (it would act on it over
// the program) and handed to the program otherwise; the count is the same for both.
TEST(FullScreen, PressesAreLeftAloneUntilTheThirdWithinTwoSeconds) {
    for (const Shortcut& shortcut : {WindowsS, CtrlAltK}) {
        const FullScreenAnswer leftAlone =
            shortcut == WindowsS ? FullScreenAnswer::Swallow : FullScreenAnswer::HandOn;
        for (const Sequence& s : Sequences) {
            Breakthrough breakthrough;
            for (std::size_t i = 0; i < s.presses.size(); ++i) {
                const Press& p = s.presses[i];
                EXPECT_EQ(AnswerPress(s.setting, shortcut, *p.facts, breakthrough, p.at, p.window),
                          p.leftToProgram ? leftAlone : FullScreenAnswer::Fire)
                    << s.name << ", press " << i + 1
                    << (shortcut == WindowsS ? ", Windows+S" : ", Ctrl+Alt+K");
            }
        }
    }
}

struct Owned {
    const char* name;
    Shortcut shortcut;
    bool windowsOwns;
};

// Written as key codes rather than parsed: several of these (Alt+Tab, Ctrl+Esc) are
// refused as a shortcut, yet the rule must still answer for them.
constexpr std::uint32_t Tab = 0x09, Esc = 0x1B, Space = 0x20, F4 = 0x73, F12 = 0x7B;
using namespace Modifier;
const Owned OwnedShortcuts[] = {
    {"Win+S", {.modifiers = Win, .key = 'S'}, true},
    {"Win+Q", {.modifiers = Win, .key = 'Q'}, true},
    {"Win+R", {.modifiers = Win, .key = 'R'}, true},
    {"Win+Space", {.modifiers = Win, .key = Space}, true},
    {"Win+Ctrl+Alt+Shift+F12", {.modifiers = Win | Ctrl | Alt | Shift, .key = F12}, true},
    {"the Windows key alone", WindowsKeyAlone, true},
    {"the Copilot key", CopilotKey, true},
    {"Alt+Space", {.modifiers = Alt, .key = Space}, true},
    {"Alt+Tab", {.modifiers = Alt, .key = Tab}, true},
    {"Alt+Shift+Tab", {.modifiers = Alt | Shift, .key = Tab}, true},
    {"Ctrl+Alt+Tab", {.modifiers = Ctrl | Alt, .key = Tab}, true},
    {"Alt+Esc", {.modifiers = Alt, .key = Esc}, true},
    {"Alt+Shift+Esc", {.modifiers = Alt | Shift, .key = Esc}, true},
    {"Ctrl+Esc", {.modifiers = Ctrl, .key = Esc}, true},
    {"Ctrl+Shift+Esc", {.modifiers = Ctrl | Shift, .key = Esc}, true},
    // A user's own, which only the program in front would act on.
    {"Ctrl+Alt+K", {.modifiers = Ctrl | Alt, .key = 'K'}, false},
    {"Ctrl+Space", {.modifiers = Ctrl, .key = Space}, false},
    {"Alt+Shift+Space", {.modifiers = Alt | Shift, .key = Space}, false},
    {"Ctrl+Alt+Space", {.modifiers = Ctrl | Alt, .key = Space}, false},
    {"Ctrl+Tab", {.modifiers = Ctrl, .key = Tab}, false},
    {"Ctrl+Alt+Esc", {.modifiers = Ctrl | Alt, .key = Esc}, false},
    {"Alt+S", {.modifiers = Alt, .key = 'S'}, false},
    {"Ctrl+Shift+S", {.modifiers = Ctrl | Shift, .key = 'S'}, false},
    {"Alt+F4", {.modifiers = Alt, .key = F4}, false},
};

TEST(FullScreen, WindowsOwnsEveryShortcutWithTheWindowsKeyTheWindowMenuAndTheSwitchingKeys) {
    for (const Owned& row : OwnedShortcuts)
        EXPECT_EQ(WindowsOwnsShortcut(row.shortcut), row.windowsOwns) << row.name;
    // A Windows key as the key itself, with no modifier.
    EXPECT_TRUE(WindowsOwnsShortcut({.modifiers = 0, .key = 0x5B}));
    EXPECT_TRUE(WindowsOwnsShortcut({.modifiers = 0, .key = 0x5C}));
}

// However presses come, a press fires exactly when the two left alone before it came
// within the time, and outside full screen each fires.
TEST(FullScreen, RandomPressesBreakThroughOnlyOnTheThirdWithinTheTime) {
    std::mt19937_64 random(32);
    for (int run = 0; run < 200; ++run) {
        Breakthrough breakthrough;
        std::uint64_t now = 0;
        std::vector<std::uint64_t> leftAlone; // since the last that fired
        for (int press = 0; press < 60; ++press) {
            now += random() % 1600;
            const bool inFullScreen = random() % 8 != 0;
            const bool left = AnswerPress(true, WindowsS, inFullScreen ? Game : Editor, breakthrough, now,
                                          GameWindow) != FullScreenAnswer::Fire;
            if (!inFullScreen) {
                EXPECT_FALSE(left);
                leftAlone.clear();
                continue;
            }
            if (left) {
                EXPECT_FALSE(leftAlone.size() >= 2 &&
                             now - leftAlone[leftAlone.size() - 2] <= Breakthrough::WithinMilliseconds)
                    << "a third press within the time was left alone: run " << run << ", press " << press;
                leftAlone.push_back(now);
                continue;
            }
            ASSERT_GE(leftAlone.size(), 2U) << "run " << run << ", press " << press;
            EXPECT_LE(now - leftAlone[leftAlone.size() - 2], Breakthrough::WithinMilliseconds);
            leftAlone.clear();
        }
    }
}

TEST(FullScreen, TheStoredSettingLeavesFullScreenAloneUnlessItIsZero) {
    EXPECT_TRUE(LeaveFullScreenAloneFromStored(std::nullopt)) << "no value";
    EXPECT_TRUE(LeaveFullScreenAloneFromStored(1U));
    EXPECT_TRUE(LeaveFullScreenAloneFromStored(7U));
    EXPECT_TRUE(LeaveFullScreenAloneFromStored(0xFFFFFFFFU));
    EXPECT_FALSE(LeaveFullScreenAloneFromStored(0U));
}

} // namespace
