#include "KeyboardChord.h"

#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <initializer_list>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

using namespace MainUI;
using namespace MainUI::Keys;

namespace {

// The key-state query the decision sees: a set of held keys and a count of questions.
std::bitset<256> Held;
int Queries = 0;

bool IsHeld(std::uint32_t vk) {
    ++Queries;
    return vk < Held.size() && Held[vk];
}

void HoldOnly(std::initializer_list<std::uint32_t> keys) {
    Held.reset();
    for (std::uint32_t key : keys)
        Held.set(key);
}

constexpr std::uint32_t A = 0x41;
constexpr std::uintptr_t Down = KeyDownMessage, Up = KeyUpMessage, SysDown = SysKeyDownMessage,
                         SysUp = SysKeyUpMessage;

enum class Outcome { PassOn, Swallow, MaskTapThenPass, MaskTapAndSwallow };

constexpr ChordState Idle{}, SDown{.sHeld = true}, Chord{.chordActive = true, .sHeld = true},
    ChordWithoutS{.chordActive = true, .sHeld = false};

struct Row {
    const char* name;
    ChordState before;
    bool canRequest;
    std::initializer_list<std::uint32_t> held; // what the system's key state reports
    HookEvent event;
    Outcome outcome;
    ChordState after;
    bool request;
    Shortcut shortcut = DefaultShortcut;
};

constexpr std::uint32_t Space = 0x20, K = 0x4B, Q = 0x51, E = 0x45, Seven = 0x37;
constexpr Shortcut AltSpace{.modifiers = Modifier::Alt, .key = Space};
constexpr Shortcut AltQ{.modifiers = Modifier::Alt, .key = Q};
constexpr Shortcut AltE{.modifiers = Modifier::Alt, .key = E};
constexpr Shortcut Alt7{.modifiers = Modifier::Alt, .key = Seven};
constexpr Shortcut CtrlSpace{.modifiers = Modifier::Ctrl, .key = Space};
constexpr Shortcut CtrlAltK{.modifiers = Modifier::Ctrl | Modifier::Alt, .key = K};

// AltGr held: its own left Ctrl is down, as the hook saw it, and the system reports left
// Ctrl, right Alt and the generic Ctrl and Alt.
constexpr ChordState AltGr{.altGrControl = true}, AltGrKeyDown{.sHeld = true, .altGrControl = true},
    AltGrAndCtrl{.altGrControl = true, .leftControl = true}, RealCtrl{.leftControl = true},
    AltGrChord{.chordActive = true, .sHeld = true, .altGrControl = true};
#define ALTGR_HELD LeftControl, RightAlt, Control, Alt

constexpr std::uint32_t F23 = 0x86, LeftShiftKey = 0xA0;
// The Windows key alone: a press of the left one under way since 100 ms, with nothing else
// down since, or with another key down since.
constexpr ChordState WinPressed{.windowsPress = LeftWin, .windowsPressTime = 100},
    WinSpoiled{.windowsPress = LeftWin, .otherKeySincePress = true, .windowsPressTime = 100};

// One case a line, as a table reads: formatted, each of its fields would take a line.
// clang-format off
const std::array<Row, 85> Rows{{
    {"LeftWinS", Idle, true, {LeftWin}, {HcAction, Down, S}, Outcome::Swallow, Chord, true},
    {"RightWinS", Idle, true, {RightWin}, {HcAction, Down, S}, Outcome::Swallow, Chord, true},
    {"SysKeyDownS", Idle, true, {LeftWin}, {HcAction, SysDown, S}, Outcome::Swallow, Chord, true},
    {"WinCtrlS", Idle, true, {LeftWin, Control}, {HcAction, Down, S}, Outcome::PassOn, SDown, false},
    {"WinAltS", Idle, true, {LeftWin, Alt}, {HcAction, Down, S}, Outcome::PassOn, SDown, false},
    {"WinShiftS", Idle, true, {RightWin, Shift}, {HcAction, Down, S}, Outcome::PassOn, SDown, false},
    {"SAloneIsTrackedAndPasses", Idle, true, {}, {HcAction, Down, S}, Outcome::PassOn, SDown, false},
    {"SRepeatWithoutWinPasses", SDown, true, {S}, {HcAction, Down, S}, Outcome::PassOn, SDown, false},
    {"SHeldThenWinThenRepeatFiresOnce", SDown, true, {S, LeftWin}, {HcAction, Down, S}, Outcome::Swallow, Chord,
     true},
    {"WinOtherLetter", Idle, true, {LeftWin}, {HcAction, Down, A}, Outcome::PassOn, Idle, false},
    {"AutoRepeatSInChordMakesNoRequest", Chord, true, {LeftWin}, {HcAction, Down, S}, Outcome::Swallow, Chord,
     false},
    {"AutoRepeatSysSInChordMakesNoRequest", Chord, true, {RightWin}, {HcAction, SysDown, S}, Outcome::Swallow,
     Chord, false},
    {"AutoRepeatSAfterWinUpIsSwallowed", Chord, true, {}, {HcAction, Down, S}, Outcome::Swallow, Chord, false},
    {"SDownInChordAfterLostSUpFiresAgain", ChordWithoutS, true, {LeftWin}, {HcAction, Down, S},
     Outcome::Swallow, Chord, true},
    {"ChordWithoutMainFormStillSwallows", Idle, false, {LeftWin}, {HcAction, Down, S}, Outcome::Swallow, Chord,
     false},
    {"WinDownOutsideChord", Idle, true, {LeftWin}, {HcAction, Down, LeftWin}, Outcome::PassOn, Idle, false},
    {"WinDownWhileSHeldOutsideChord", SDown, true, {S}, {HcAction, Down, LeftWin}, Outcome::PassOn, SDown, false},
    {"RightWinRepeatOutsideChord", Idle, true, {RightWin}, {HcAction, Down, RightWin}, Outcome::PassOn, Idle,
     false},
    {"WinUpOutsideChord", Idle, true, {}, {HcAction, Up, LeftWin}, Outcome::PassOn, Idle, false},
    {"WinRepeatInChord", Chord, true, {LeftWin}, {HcAction, Down, LeftWin}, Outcome::Swallow, Chord, false},
    {"RightWinRepeatInChord", Chord, true, {RightWin}, {HcAction, SysDown, RightWin}, Outcome::Swallow, Chord,
     false},
    // The system never saw the swallowed S, yet S is down: the new Windows press is the chord's.
    {"WinDownAfterWinUpWhileTrackedSHeld",
     Chord,
     true,
     {},
     {HcAction, Down, LeftWin},
     Outcome::Swallow,
     Chord,
     false},
    {"StaleChordWinDownWithoutTrackedS",
     ChordWithoutS,
     true,
     {S, LeftWin},
     {HcAction, Down, LeftWin},
     Outcome::PassOn,
     Idle,
     false},
    {"StaleChordRightWinDownWithoutTrackedS",
     ChordWithoutS,
     true,
     {},
     {HcAction, SysDown, RightWin},
     Outcome::PassOn,
     Idle,
     false},
    {"WinUpInChord", Chord, true, {}, {HcAction, Up, LeftWin}, Outcome::MaskTapThenPass, Chord, false},
    {"SysWinUpInChord", Chord, true, {}, {HcAction, SysUp, RightWin}, Outcome::MaskTapThenPass, Chord, false},
    {"SUpEndsChord", Chord, true, {LeftWin}, {HcAction, Up, S}, Outcome::PassOn, Idle, false},
    {"SysSUpEndsChord", Chord, true, {}, {HcAction, SysUp, S}, Outcome::PassOn, Idle, false},
    {"SUpOutsideChord", SDown, true, {}, {HcAction, Up, S}, Outcome::PassOn, Idle, false},
    {"SUpNeverSeenDown", Idle, true, {}, {HcAction, Up, S}, Outcome::PassOn, Idle, false},
    {"OtherKeyInChord", Chord, true, {LeftWin}, {HcAction, Down, A}, Outcome::PassOn, Chord, false},
    {"MaskKeyComingBackPasses", Chord, true, {}, {HcAction, Down, Mask}, Outcome::PassOn, Chord, false},
    {"MaskKeyUpComingBackPasses", Chord, true, {}, {HcAction, Up, Mask}, Outcome::PassOn, Chord, false},
    {"HookCodeNotActionInChord", Chord, true, {LeftWin}, {3, Down, S}, Outcome::PassOn, Chord, false},
    {"HookCodeNegative", Idle, true, {LeftWin}, {-1, Down, S}, Outcome::PassOn, Idle, false},
    // AltGr is neither Alt nor Ctrl, for every shortcut: its characters are typed.
    {"AltGrSpaceWithAltSpace", AltGr, true, {ALTGR_HELD}, {HcAction, SysDown, Space}, Outcome::PassOn, AltGrKeyDown,
     false, AltSpace},
    {"AltGrQWithAltQ", AltGr, true, {ALTGR_HELD}, {HcAction, SysDown, Q}, Outcome::PassOn, AltGrKeyDown, false, AltQ},
    {"AltGrEWithAltE", AltGr, true, {ALTGR_HELD}, {HcAction, SysDown, E}, Outcome::PassOn, AltGrKeyDown, false, AltE},
    {"AltGr7WithAlt7", AltGr, true, {ALTGR_HELD}, {HcAction, SysDown, Seven}, Outcome::PassOn, AltGrKeyDown, false,
     Alt7},
    {"AltGrKWithCtrlAltK", AltGr, true, {ALTGR_HELD}, {HcAction, Down, K}, Outcome::PassOn, AltGrKeyDown, false,
     CtrlAltK},
    {"AltGrSpaceWithCtrlSpace", AltGr, true, {ALTGR_HELD}, {HcAction, Down, Space}, Outcome::PassOn, AltGrKeyDown,
     false, CtrlSpace},
    {"RealCtrlWithAltGrIsCtrlNotCtrlAlt", AltGrAndCtrl, true, {ALTGR_HELD}, {HcAction, Down, K}, Outcome::PassOn,
     {.sHeld = true, .altGrControl = true, .leftControl = true}, false, CtrlAltK},
    {"RealCtrlWithAltGrFiresCtrlSpace", AltGrAndCtrl, true, {ALTGR_HELD}, {HcAction, Down, Space}, Outcome::Swallow,
     {.chordActive = true, .sHeld = true, .altGrControl = true, .leftControl = true}, true, CtrlSpace},
    {"RightCtrlWithAltGrFiresCtrlSpace", AltGr, true, {ALTGR_HELD, RightControl}, {HcAction, Down, Space},
     Outcome::Swallow, AltGrChord, true, CtrlSpace},
    {"LeftAltWithAltGrFiresAltSpace", AltGr, true, {ALTGR_HELD, LeftAlt}, {HcAction, SysDown, Space},
     Outcome::Swallow, AltGrChord, true, AltSpace},
    {"WindowsSWithAltGr", AltGr, true, {ALTGR_HELD, LeftWin}, {HcAction, Down, S}, Outcome::Swallow, AltGrChord,
     true},
    {"RightAltWithoutAltGrIsAlt", Idle, true, {RightAlt, Alt}, {HcAction, SysDown, Space}, Outcome::Swallow, Chord,
     true, AltSpace},
    // The two left Ctrl keys go down and up each on its own.
    {"RealCtrlUpKeepsAltGr", AltGrAndCtrl, true, {}, {HcAction, Up, LeftControl, 0x1D}, Outcome::PassOn, AltGr,
     false},
    {"AltGrCtrlUpKeepsRealCtrl", AltGrAndCtrl, true, {}, {HcAction, Up, LeftControl, AltGrControlScanCode},
     Outcome::PassOn, RealCtrl, false},
    {"AltGrCtrlDown", RealCtrl, true, {}, {HcAction, Down, LeftControl, AltGrControlScanCode}, Outcome::PassOn,
     AltGrAndCtrl, false},
    // A release the hook missed: the system says no left Ctrl is down at the shortcut.
    {"MissedLeftCtrlReleasesAreDropped", AltGrAndCtrl, true, {LeftWin}, {HcAction, Down, S}, Outcome::Swallow, Chord,
     true},
    // In an Alt chord, AltGr's right Alt is not the chord's Alt: its key-down goes on.
    {"AltGrRightAltInAltChordPasses", AltGrChord, true, {LeftAlt, Alt}, {HcAction, SysDown, RightAlt},
     Outcome::PassOn, AltGrChord, false, AltSpace},
    {"LeftAltRepeatInAltChordWithAltGr", AltGrChord, true, {LeftAlt, Alt}, {HcAction, SysDown, LeftAlt},
     Outcome::Swallow, AltGrChord, false, AltSpace},
    // The Copilot key: Windows, Shift and F23, whose release goes with its press.
    {"CopilotKeyFires", Idle, true, {LeftWin, LeftShiftKey, Shift}, {HcAction, Down, F23}, Outcome::Swallow, Chord,
     true, CopilotKey},
    {"CopilotKeyWithRightWindows", Idle, true, {RightWin, Shift}, {HcAction, Down, F23}, Outcome::Swallow, Chord,
     true, CopilotKey},
    {"CopilotKeyWithoutShiftPasses", Idle, true, {LeftWin}, {HcAction, Down, F23}, Outcome::PassOn, SDown, false,
     CopilotKey},
    {"CopilotKeyWithCtrlPasses", Idle, true, {LeftWin, Shift, Control}, {HcAction, Down, F23}, Outcome::PassOn,
     SDown, false, CopilotKey},
    {"CopilotKeyWithAltGrFires", AltGr, true, {ALTGR_HELD, LeftWin, Shift}, {HcAction, Down, F23}, Outcome::Swallow,
     AltGrChord, true, CopilotKey},
    {"CopilotKeyRepeatAsksNothingMore", Chord, true, {LeftWin, Shift}, {HcAction, Down, F23}, Outcome::Swallow,
     Chord, false, CopilotKey},
    {"CopilotKeyReleaseSwallowedWithAMaskTap", Chord, true, {LeftWin, Shift}, {HcAction, Up, F23},
     Outcome::MaskTapAndSwallow, Idle, false, CopilotKey},
    {"F23ReleaseOfAPassedPressPasses", SDown, true, {LeftWin}, {HcAction, Up, F23}, Outcome::PassOn, Idle, false,
     CopilotKey},
    {"CopilotKeyShiftReleasePasses", Chord, true, {LeftWin, Shift}, {HcAction, Up, LeftShiftKey}, Outcome::PassOn,
     Chord, false, CopilotKey},
    {"CopilotKeyWindowsReleaseMasked", Chord, true, {Shift}, {HcAction, Up, LeftWin}, Outcome::MaskTapThenPass,
     Chord, false, CopilotKey},
    {"CopilotKeyWindowsRepeatSwallowed", Chord, true, {LeftWin, Shift}, {HcAction, Down, LeftWin}, Outcome::Swallow,
     Chord, false, CopilotKey},
    // The Windows key alone: nothing is swallowed; a lone press fires at its release.
    {"WinAloneDownPasses", Idle, true, {}, {HcAction, Down, LeftWin, 0, 100}, Outcome::PassOn, WinPressed, false,
     WindowsKeyAlone},
    {"WinAloneRightDownPasses", Idle, true, {}, {HcAction, Down, RightWin, 0, 100}, Outcome::PassOn,
     {.windowsPress = RightWin, .windowsPressTime = 100}, false, WindowsKeyAlone},
    {"WinAloneUpFires", WinPressed, true, {LeftWin}, {HcAction, Up, LeftWin, 0, 180}, Outcome::MaskTapThenPass, Idle,
     true, WindowsKeyAlone},
    {"WinAloneSysUpFires", WinPressed, true, {}, {HcAction, SysUp, LeftWin, 0, 180}, Outcome::MaskTapThenPass, Idle,
     true, WindowsKeyAlone},
    {"WinAloneWithoutMainWindowStillMasks", WinPressed, false, {}, {HcAction, Up, LeftWin, 0, 180},
     Outcome::MaskTapThenPass, Idle, false, WindowsKeyAlone},
    {"WinAloneRepeatIsThePress", WinPressed, true, {LeftWin}, {HcAction, Down, LeftWin, 0, 130}, Outcome::PassOn,
     {.windowsPress = LeftWin, .windowsPressTime = 130}, false, WindowsKeyAlone},
    {"WinAloneRepeatAtTheGap", WinPressed, true, {LeftWin}, {HcAction, Down, LeftWin, 0, 100 + RepeatGapMilliseconds},
     Outcome::PassOn, {.windowsPress = LeftWin, .windowsPressTime = 100 + RepeatGapMilliseconds}, false,
     WindowsKeyAlone},
    {"WinAloneDownPastTheGapIsAReleaseThatNeverCame", WinPressed, true, {LeftWin},
     {HcAction, Down, LeftWin, 0, 101 + RepeatGapMilliseconds}, Outcome::PassOn,
     {.windowsPress = LeftWin, .otherKeySincePress = true, .windowsPressTime = 101 + RepeatGapMilliseconds}, false,
     WindowsKeyAlone},
    {"WinAloneClockWrapsWithinTheGap", {.windowsPress = LeftWin, .windowsPressTime = 0xFFFFFFF0u}, true, {LeftWin},
     {HcAction, Down, LeftWin, 0, 0x10}, Outcome::PassOn, {.windowsPress = LeftWin, .windowsPressTime = 0x10}, false,
     WindowsKeyAlone},
    {"WinAloneOtherKeyDownSpoils", WinPressed, true, {LeftWin}, {HcAction, Down, E, 0, 150}, Outcome::PassOn,
     WinSpoiled, false, WindowsKeyAlone},
    {"WinAloneOtherSysKeyDownSpoils", WinPressed, true, {LeftWin}, {HcAction, SysDown, LeftAlt, 0, 150},
     Outcome::PassOn, WinSpoiled, false, WindowsKeyAlone},
    {"WinAloneAltGrDownSpoils", WinPressed, true, {LeftWin}, {HcAction, Down, LeftControl, AltGrControlScanCode, 150},
     Outcome::PassOn, WinSpoiled, false, WindowsKeyAlone},
    {"WinAloneOtherKeyUpDoesNotSpoil", WinPressed, true, {LeftWin}, {HcAction, Up, E, 0, 150}, Outcome::PassOn,
     WinPressed, false, WindowsKeyAlone},
    {"WinAloneOtherWindowsKeyDownSpoils", WinPressed, true, {LeftWin}, {HcAction, Down, RightWin, 0, 150},
     Outcome::PassOn, WinSpoiled, false, WindowsKeyAlone},
    {"WinAloneOtherWindowsKeyUpEndsThePress", WinPressed, true, {LeftWin}, {HcAction, Up, RightWin, 0, 150},
     Outcome::PassOn, Idle, false, WindowsKeyAlone},
    {"WinAloneSpoiledReleasePasses", WinSpoiled, true, {LeftWin}, {HcAction, Up, LeftWin, 0, 150}, Outcome::PassOn,
     Idle, false, WindowsKeyAlone},
    {"WinAloneReleaseWithoutPressPasses", Idle, true, {}, {HcAction, Up, LeftWin, 0, 150}, Outcome::PassOn, Idle,
     false, WindowsKeyAlone},
    {"WinAloneKeyOutsideAPress", Idle, true, {}, {HcAction, Down, S, 0, 150}, Outcome::PassOn, Idle, false,
     WindowsKeyAlone},
    {"WinAloneMaskKeyComingBack", Idle, true, {}, {HcAction, Down, Mask, 0, 150}, Outcome::PassOn, Idle, false,
     WindowsKeyAlone},
    {"WinAloneHookCodeNotAction", WinPressed, true, {}, {3, Up, LeftWin, 0, 150}, Outcome::PassOn, WinPressed, false,
     WindowsKeyAlone},
    {"WinAloneLeavesWindowsSAlone", WinPressed, true, {LeftWin}, {HcAction, Down, S, 0, 150}, Outcome::PassOn,
     WinSpoiled, false, WindowsKeyAlone},
}};
// clang-format on
#undef ALTGR_HELD

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

class ChordTableTest : public testing::TestWithParam<Row> {};

TEST_P(ChordTableTest, Decides) {
    const Row& row = GetParam();
    HoldOnly(row.held);
    Queries = 0;
    const HookDecision d = DecideKeyEvent(row.event, row.before, row.canRequest, &IsHeld, row.shortcut);
    EXPECT_EQ(d.state.chordActive, row.after.chordActive);
    EXPECT_EQ(d.state.sHeld, row.after.sHeld);
    EXPECT_EQ(d.state.altGrControl, row.after.altGrControl);
    EXPECT_EQ(d.state.leftControl, row.after.leftControl);
    EXPECT_EQ(d.state.windowsPress, row.after.windowsPress);
    EXPECT_EQ(d.state.otherKeySincePress, row.after.otherKeySincePress);
    EXPECT_EQ(d.state.windowsPressTime, row.after.windowsPressTime);
    EXPECT_EQ(d.sendRequest, row.request);
    EXPECT_LE(Queries, 5) << "the hook asks for at most five key states";
    switch (row.outcome) {
    case Outcome::PassOn:
        EXPECT_TRUE(d.callNextHook);
        EXPECT_FALSE(d.injectMaskTap);
        break;
    case Outcome::Swallow:
        EXPECT_FALSE(d.callNextHook);
        EXPECT_EQ(d.result, 1);
        EXPECT_FALSE(d.injectMaskTap);
        break;
    case Outcome::MaskTapThenPass:
        EXPECT_TRUE(d.callNextHook) << "the other hooks see the release too";
        EXPECT_TRUE(d.injectMaskTap);
        break;
    case Outcome::MaskTapAndSwallow:
        EXPECT_FALSE(d.callNextHook);
        EXPECT_EQ(d.result, 1);
        EXPECT_TRUE(d.injectMaskTap);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(DecisionTable, ChordTableTest, testing::ValuesIn(Rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChordDecision, OrdinaryKeysAskNoKeyState) {
    Held.reset();
    Queries = 0;
    for (std::uint32_t vk : {A, 0x20u, 0x0Du, LeftWin, Shift, Mask})
        for (std::uintptr_t message : {Down, Up})
            for (ChordState state : {Idle, Chord})
                DecideKeyEvent({HcAction, message, vk}, state, true, &IsHeld);
    EXPECT_EQ(Queries, 0);
}

TEST(ChordDecision, MaskKeyIsTheUnassignedCode) {
    EXPECT_EQ(Mask, 0xE8u);
}

// A keyboard that feeds every event through the decision as the hook would see it and
// keeps the system's key state as the system does: a swallowed key-down leaves it
// unchanged. The invariants are checked after each event.
class SimulatedKeyboard {
public:
    explicit SimulatedKeyboard(Shortcut shortcut = DefaultShortcut, LeftAloneQuery leftAlone = nullptr)
        : shortcut_(shortcut), leftAlone_(leftAlone) {}
    // Each event comes after milliseconds (30 unless given), as the keyboard's repeats do.
    void Press(std::uint32_t vk, bool sys = false, std::uint32_t scanCode = 0, std::uint32_t after = 30) {
        Feed(vk, sys ? SysDown : Down, scanCode, after);
    }
    void Release(std::uint32_t vk, bool sys = false, std::uint32_t scanCode = 0, std::uint32_t after = 30) {
        Feed(vk, sys ? SysUp : Up, scanCode, after);
    }
    // The system ended the Windows key's press some other way, as the hook's thread hears it.
    void PressEndedElsewhere() {
        state_ = AfterPressEndedElsewhere(state_);
        lone_ = false;
    }
    int requests = 0;
    int maskTaps = 0;
    std::vector<std::uint32_t> swallowed;

private:
    static bool IsWindows(std::uint32_t vk) { return vk == LeftWin || vk == RightWin; }
    bool IsMasked(std::uint32_t vk) const {
        const bool alt = vk == LeftAlt || vk == RightAlt;
        return ((shortcut_.modifiers & Modifier::Win) && IsWindows(vk)) ||
               ((shortcut_.modifiers & Modifier::Alt) && alt);
    }
    // For the Windows key alone, what the user did since the Windows key went down with no
    // Windows press under way: whether the release of that key is a lone tap.
    void FollowWindowsPress(std::uint32_t vk, bool keyDown) {
        if (IsWindows(vk) && keyDown && windowsPress_ == 0) {
            windowsPress_ = vk;
            lone_ = true;
        } else if (windowsPress_ != 0 && keyDown) {
            // Only a repeat of the same key, soon enough, keeps it lone.
            lone_ = lone_ && vk == windowsPress_ && time_ - lastWindowsDown_ <= RepeatGapMilliseconds;
        }
        if (IsWindows(vk) && keyDown)
            lastWindowsDown_ = time_;
        if (keyDown || !IsWindows(vk))
            return;
        loneRelease_ = windowsPress_ == vk && lone_;
        windowsPress_ = 0;
    }
    void Feed(std::uint32_t vk, std::uintptr_t message, std::uint32_t scanCode, std::uint32_t after) {
        time_ += after;
        const bool keyDown = message == Down || message == SysDown;
        const ChordState before = state_;
        const bool repeat = keyDown && physical_[vk];
        const std::uint32_t key = shortcut_.key;
        const bool alone = shortcut_.IsWindowsKeyAlone();
        if (alone) {
            loneRelease_ = false;
            FollowWindowsPress(vk, keyDown);
        }
        asked_ = false;
        answer_ = false;
        askedQuery_ = leftAlone_;
        // The low-level hook runs before the key state changes for this event.
        const HookDecision d = DecideKeyEvent({HcAction, message, vk, scanCode, time_}, state_, true, &IsHeld,
                                              shortcut_, leftAlone_ ? &Ask : nullptr);
        const bool expectLoneTap = loneRelease_ && !answer_;
        const bool isSwallowed = !d.callNextHook && d.result == 1;
        // The Copilot key's F23 goes up where its swallowed press went.
        const bool copilotRelease =
            !keyDown && vk == CopilotKey.key && shortcut_ == CopilotKey && before.chordActive && before.sHeld;
        if (isSwallowed) {
            swallowed.push_back(vk);
            const bool chordKeyDown = keyDown && vk == key;
            const bool modifierDownInChord = keyDown && IsMasked(vk) && before.chordActive && physical_[key];
            EXPECT_FALSE(alone) << "the Windows key alone swallowed vk " << vk;
            EXPECT_TRUE(chordKeyDown || modifierDownInChord || copilotRelease) << "swallowed vk " << vk;
        }
        EXPECT_TRUE(keyDown || d.callNextHook || copilotRelease)
            << "a release of vk " << vk << " kept from the other hooks";
        if (d.injectMaskTap) {
            ++maskTaps;
            EXPECT_TRUE(!keyDown && ((IsMasked(vk) && before.chordActive) || copilotRelease || alone))
                << "mask tap before vk " << vk;
        }
        if (alone) {
            EXPECT_EQ(d.sendRequest, expectLoneTap) << "vk " << vk << (keyDown ? " down" : " up");
            EXPECT_EQ(d.injectMaskTap, expectLoneTap) << "vk " << vk << (keyDown ? " down" : " up");
            if (leftAlone_) {
                EXPECT_EQ(asked_, loneRelease_) << "the program in front asked about, vk " << vk;
            }
        }
        if (d.sendRequest) {
            ++requests;
            EXPECT_FALSE(repeat && before.chordActive) << "a repeat inside a chord asked again";
        }
        if (vk == key) {
            EXPECT_EQ(d.state.sHeld, keyDown) << "the tracked key follows the key";
        }
        if (!keyDown && vk == key) {
            EXPECT_FALSE(d.state.chordActive) << "chord outlived its key's release";
        }
        // The generic Alt that the key state answers for follows either Alt key.
        if (!isSwallowed) {
            Held[vk] = keyDown;
            if (vk == LeftAlt || vk == RightAlt)
                Held[Alt] = Held[LeftAlt] || Held[RightAlt];
            if (vk == 0xA2 || vk == 0xA3)
                Held[Control] = Held[0xA2] || Held[0xA3];
            if (vk == 0xA0 || vk == 0xA1)
                Held[Shift] = Held[0xA0] || Held[0xA1];
        }
        physical_[vk] = keyDown;
        state_ = d.state;
    }
    // The decision's question about the program in front, passed on and noted.
    static bool Ask() {
        asked_ = true;
        answer_ = askedQuery_();
        return answer_;
    }
    static inline LeftAloneQuery askedQuery_ = nullptr;
    static inline bool asked_ = false, answer_ = false;
    Shortcut shortcut_;
    LeftAloneQuery leftAlone_;
    ChordState state_;
    std::bitset<256> physical_;
    std::uint32_t time_ = 0;
    std::uint32_t windowsPress_ = 0, lastWindowsDown_ = 0;
    bool lone_ = false, loneRelease_ = false;
};

TEST(ChordDecision, RandomSequencesKeepTheInvariants) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    constexpr std::array<std::uint32_t, 7> keys{LeftWin, RightWin, S, Shift, Control, Alt, A};
    Held.reset();
    SimulatedKeyboard keyboard;
    for (int i = 0; i < 200000 && !HasFailure(); ++i) {
        const std::uint32_t vk = keys[random() % keys.size()];
        const bool sys = random() % 4 == 0;
        // Downs of held keys are auto-repeats; ups of released keys happen when a release is lost.
        if (random() % 2)
            keyboard.Press(vk, sys);
        else
            keyboard.Release(vk, sys);
    }
    EXPECT_GT(keyboard.requests, 0);
}

struct Step {
    bool press;
    std::uint32_t vk;
    std::uint32_t scanCode = 0;
    std::uint32_t after = 30; // milliseconds since the step before
};

void Play(SimulatedKeyboard& keyboard, const std::vector<Step>& steps) {
    for (const Step& step : steps)
        step.press ? keyboard.Press(step.vk, false, step.scanCode, step.after)
                   : keyboard.Release(step.vk, false, step.scanCode, step.after);
}

struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
    int requests;
    int maskTaps;
    std::vector<std::uint32_t> swallowed;
};

class ChordSequenceTest : public testing::TestWithParam<SequenceCase> {};

TEST_P(ChordSequenceTest, OneActivationPerPressAndEveryWindowsReleaseOfTheChordMasked) {
    const SequenceCase& c = GetParam();
    Held.reset();
    SimulatedKeyboard keyboard;
    Play(keyboard, c.steps);
    EXPECT_EQ(keyboard.requests, c.requests);
    EXPECT_EQ(keyboard.maskTaps, c.maskTaps);
    EXPECT_EQ(keyboard.swallowed, c.swallowed);
}

constexpr bool P = true, R = false;

INSTANTIATE_TEST_SUITE_P(
    Sequences, ChordSequenceTest,
    testing::Values(
        // Windows down, S down, Windows up, Windows down, Windows up, S up: the second
        // Windows press belongs to the chord, so it is swallowed and its release masked.
        SequenceCase{"SecondWindowsPressWhileSHeld",
                     {{P, LeftWin}, {P, S}, {R, LeftWin}, {P, LeftWin}, {R, LeftWin}, {R, S}},
                     1,
                     2,
                     {S, LeftWin}},
        SequenceCase{"ReleaseSFirstWithRepeats",
                     {{P, LeftWin}, {P, S}, {P, S}, {P, S}, {P, LeftWin}, {R, S}, {R, LeftWin}},
                     1,
                     0,
                     {S, S, S, LeftWin}},
        SequenceCase{"ReleaseWindowsFirstThenRepeats",
                     {{P, LeftWin}, {P, S}, {P, S}, {R, LeftWin}, {P, S}, {P, S}, {R, S}},
                     1,
                     1,
                     {S, S, S, S}},
        SequenceCase{"TwoPressesTwoActivations",
                     {{P, LeftWin}, {P, S}, {R, S}, {P, S}, {P, S}, {R, S}, {R, LeftWin}},
                     2,
                     0,
                     {S, S, S}}),
    [](const auto& info) { return std::string(info.param.name); });

constexpr std::uint32_t LeftShift = 0xA0, LeftCtrl = 0xA2;
constexpr Shortcut WinSpace{.modifiers = Modifier::Win, .key = Space};
constexpr Shortcut CtrlShiftK{.modifiers = Modifier::Ctrl | Modifier::Shift, .key = K};

struct ShortcutCase {
    const char* name;
    Shortcut shortcut;
    std::vector<Step> steps;
    int requests;
    int maskTaps;
    std::vector<std::uint32_t> swallowed;
};

class ShortcutSequenceTest : public testing::TestWithParam<ShortcutCase> {};

TEST_P(ShortcutSequenceTest, FiresForExactlyItsModifiersOncePerPressAndMasksWindowsAndAlt) {
    const ShortcutCase& c = GetParam();
    Held.reset();
    SimulatedKeyboard keyboard(c.shortcut);
    Play(keyboard, c.steps);
    EXPECT_EQ(keyboard.requests, c.requests);
    EXPECT_EQ(keyboard.maskTaps, c.maskTaps);
    EXPECT_EQ(keyboard.swallowed, c.swallowed);
}

INSTANTIATE_TEST_SUITE_P(
    Shortcuts, ShortcutSequenceTest,
    testing::Values(
        ShortcutCase{"WinSpaceReleaseKeyFirst",
                     WinSpace,
                     {{P, LeftWin}, {P, Space}, {R, Space}, {R, LeftWin}},
                     1,
                     0,
                     {Space}},
        ShortcutCase{"WinSpaceReleaseWindowsFirst",
                     WinSpace,
                     {{P, LeftWin}, {P, Space}, {R, LeftWin}, {R, Space}},
                     1,
                     1,
                     {Space}},
        ShortcutCase{
            "WinSpaceHeldRepeatsOnce",
            WinSpace,
            {{P, RightWin}, {P, Space}, {P, Space}, {P, RightWin}, {P, Space}, {R, Space}, {R, RightWin}},
            1,
            0,
            {Space, Space, RightWin, Space}},
        ShortcutCase{"WinSpaceWithShiftPasses",
                     WinSpace,
                     {{P, LeftShift}, {P, LeftWin}, {P, Space}, {R, Space}},
                     0,
                     0,
                     {}},
        ShortcutCase{
            "WinSLeftAloneByWinSpace", WinSpace, {{P, LeftWin}, {P, S}, {R, S}, {R, LeftWin}}, 0, 0, {}},
        ShortcutCase{"AltSpaceMasksTheAltRelease",
                     AltSpace,
                     {{P, LeftAlt}, {P, Space}, {P, Space}, {P, LeftAlt}, {R, LeftAlt}, {R, Space}},
                     1,
                     1,
                     {Space, Space, LeftAlt}},
        ShortcutCase{"AltSpaceReleaseKeyFirst",
                     AltSpace,
                     {{P, RightAlt}, {P, Space}, {R, Space}, {R, RightAlt}},
                     1,
                     0,
                     {Space}},
        ShortcutCase{"AltSpaceWithCtrlPasses",
                     AltSpace,
                     {{P, LeftCtrl}, {P, LeftAlt}, {P, Space}, {R, Space}},
                     0,
                     0,
                     {}},
        ShortcutCase{"AltSpaceLeavesWindowsAlone",
                     AltSpace,
                     {{P, LeftAlt}, {P, Space}, {P, LeftWin}, {R, LeftWin}, {R, Space}, {R, LeftAlt}},
                     1,
                     0,
                     {Space}},
        ShortcutCase{"CtrlShiftKNeedsNoMask",
                     CtrlShiftK,
                     {{P, LeftCtrl}, {P, LeftShift}, {P, K}, {P, K}, {R, LeftCtrl}, {R, LeftShift}, {R, K}},
                     1,
                     0,
                     {K, K}},
        ShortcutCase{"CtrlShiftKWithWindowsPasses",
                     CtrlShiftK,
                     {{P, LeftWin}, {P, LeftCtrl}, {P, LeftShift}, {P, K}, {R, K}},
                     0,
                     0,
                     {}},
        ShortcutCase{"CtrlAltKWithWindowsPasses",
                     CtrlAltK,
                     {{P, LeftWin}, {P, LeftCtrl}, {P, LeftAlt}, {P, K}, {R, K}},
                     0,
                     0,
                     {}},
        ShortcutCase{"CtrlAltKMasksOnlyAlt",
                     CtrlAltK,
                     {{P, LeftCtrl}, {P, LeftAlt}, {P, K}, {R, LeftCtrl}, {R, LeftAlt}, {R, K}},
                     1,
                     1,
                     {K}},
        // The Copilot key as keyboards send it: F23 and its release swallowed, a mask tap in
        // its place so neither Copilot nor Start opens; Shift's release goes on.
        ShortcutCase{"CopilotKey",
                     CopilotKey,
                     {{P, LeftWin}, {P, LeftShift}, {P, F23}, {R, F23}, {R, LeftShift}, {R, LeftWin}},
                     1,
                     1,
                     {F23, F23}},
        ShortcutCase{
            "CopilotKeyWithARealShiftHeld",
            CopilotKey,
            {{P, LeftShift}, {P, LeftWin}, {P, LeftShift}, {P, F23}, {R, F23}, {R, LeftShift}, {R, LeftWin}},
            1,
            1,
            {F23, F23}},
        ShortcutCase{"CopilotKeyHeldCountsOnce",
                     CopilotKey,
                     {{P, LeftWin},
                      {P, LeftShift},
                      {P, F23},
                      {P, F23},
                      {P, F23},
                      {R, F23},
                      {R, LeftShift},
                      {R, LeftWin}},
                     1,
                     1,
                     {F23, F23, F23, F23}},
        ShortcutCase{"CopilotKeyWindowsReleasedFirst",
                     CopilotKey,
                     {{P, LeftWin}, {P, LeftShift}, {P, F23}, {R, LeftWin}, {R, LeftShift}, {R, F23}},
                     1,
                     2,
                     {F23, F23}},
        ShortcutCase{"CopilotKeyTwice",
                     CopilotKey,
                     {{P, LeftWin},
                      {P, LeftShift},
                      {P, F23},
                      {R, F23},
                      {P, F23},
                      {R, F23},
                      {R, LeftShift},
                      {R, LeftWin}},
                     2,
                     2,
                     {F23, F23, F23, F23}},
        // F23 held from before went down to the system: its release goes there too.
        ShortcutCase{
            "CopilotKeyOnTheRepeatOfAnF23ThatWentOn",
            CopilotKey,
            {{P, F23}, {P, LeftWin}, {P, LeftShift}, {P, F23}, {R, F23}, {R, LeftShift}, {R, LeftWin}},
            1,
            0,
            {F23}},
        ShortcutCase{"WindowsF23WithoutShiftPasses",
                     CopilotKey,
                     {{P, LeftWin}, {P, F23}, {R, F23}, {R, LeftWin}},
                     0,
                     0,
                     {}},
        ShortcutCase{"ShiftF23WithoutWindowsPasses",
                     CopilotKey,
                     {{P, LeftShift}, {P, F23}, {R, F23}, {R, LeftShift}},
                     0,
                     0,
                     {}},
        ShortcutCase{
            "CopilotKeyWithCtrlPasses",
            CopilotKey,
            {{P, LeftCtrl}, {P, LeftWin}, {P, LeftShift}, {P, F23}, {R, F23}, {R, LeftShift}, {R, LeftWin}},
            0,
            0,
            {}},
        ShortcutCase{"CopilotKeyLeavesWindowsSAlone",
                     CopilotKey,
                     {{P, LeftWin}, {P, S}, {R, S}, {R, LeftWin}},
                     0,
                     0,
                     {}},
        // The Windows key alone: it fires on the release of a press with no other key
        // between, masked; nothing is ever swallowed.
        ShortcutCase{"LoneTap", WindowsKeyAlone, {{P, LeftWin}, {R, LeftWin}}, 1, 1, {}},
        ShortcutCase{"LoneTapOfTheRightKey", WindowsKeyAlone, {{P, RightWin}, {R, RightWin}}, 1, 1, {}},
        ShortcutCase{"HeldWithItsRepeats",
                     WindowsKeyAlone,
                     {{P, LeftWin}, {P, LeftWin, 0, 500}, {P, LeftWin}, {P, LeftWin}, {R, LeftWin}},
                     1,
                     1,
                     {}},
        ShortcutCase{
            "TwoTaps", WindowsKeyAlone, {{P, LeftWin}, {R, LeftWin}, {P, RightWin}, {R, RightWin}}, 2, 2, {}},
        ShortcutCase{"WindowsE", WindowsKeyAlone, {{P, LeftWin}, {P, E}, {R, E}, {R, LeftWin}}, 0, 0, {}},
        ShortcutCase{
            "WindowsD", WindowsKeyAlone, {{P, LeftWin}, {P, 0x44}, {R, LeftWin}, {R, 0x44}}, 0, 0, {}},
        ShortcutCase{"WindowsNumber",
                     WindowsKeyAlone,
                     {{P, RightWin}, {P, Seven}, {R, Seven}, {R, RightWin}},
                     0,
                     0,
                     {}},
        ShortcutCase{"WindowsShiftS",
                     WindowsKeyAlone,
                     {{P, LeftWin}, {P, LeftShift}, {P, S}, {R, S}, {R, LeftShift}, {R, LeftWin}},
                     0,
                     0,
                     {}},
        ShortcutCase{"WindowsHeldAcrossAnotherKeysRepeat",
                     WindowsKeyAlone,
                     {{P, LeftWin}, {P, E}, {P, E}, {P, E}, {P, E}, {R, E}, {R, LeftWin}},
                     0,
                     0,
                     {}},
        ShortcutCase{"BothWindowsKeys",
                     WindowsKeyAlone,
                     {{P, LeftWin}, {P, RightWin}, {R, RightWin}, {R, LeftWin}},
                     0,
                     0,
                     {}},
        ShortcutCase{"BothWindowsKeysFirstUpFirst",
                     WindowsKeyAlone,
                     {{P, LeftWin}, {P, RightWin}, {R, LeftWin}, {R, RightWin}},
                     0,
                     0,
                     {}},
        // A key held from before, let go meanwhile, went down before the press.
        ShortcutCase{"AKeyLetGoDuringThePress",
                     WindowsKeyAlone,
                     {{P, E}, {P, LeftWin}, {R, E}, {R, LeftWin}},
                     1,
                     1,
                     {}},
        ShortcutCase{
            "TheReleaseLost", WindowsKeyAlone, {{P, LeftWin}, {P, LeftWin, 0, 5000}, {R, LeftWin}}, 0, 0, {}},
        ShortcutCase{"TheReleaseLostThenATap",
                     WindowsKeyAlone,
                     {{P, LeftWin}, {P, LeftWin, 0, 5000}, {R, LeftWin}, {P, LeftWin}, {R, LeftWin}},
                     1,
                     1,
                     {}},
        ShortcutCase{"AltGrDuringThePress",
                     WindowsKeyAlone,
                     {{P, LeftWin},
                      {P, LeftCtrl, AltGrControlScanCode},
                      {P, RightAlt},
                      {R, LeftCtrl, AltGrControlScanCode},
                      {R, RightAlt},
                      {R, LeftWin}},
                     0,
                     0,
                     {}},
        ShortcutCase{"AltGrHeldOverATap",
                     WindowsKeyAlone,
                     {{P, LeftCtrl, AltGrControlScanCode},
                      {P, RightAlt},
                      {P, LeftWin},
                      {R, LeftWin},
                      {R, LeftCtrl, AltGrControlScanCode},
                      {R, RightAlt}},
                     1,
                     1,
                     {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChordDecision, ThePressOfTheWindowsKeyEndedElsewhereIsNoLoneTap) {
    Held.reset();
    SimulatedKeyboard keyboard(WindowsKeyAlone);
    keyboard.Press(LeftWin);
    keyboard.PressEndedElsewhere(); // a lock, or another desktop
    keyboard.Release(LeftWin);
    EXPECT_EQ(keyboard.requests, 0);
    EXPECT_EQ(keyboard.maskTaps, 0) << "the release goes on untouched";
    keyboard.PressEndedElsewhere(); // with no press under way: the next tap is lone
    keyboard.Press(LeftWin);
    keyboard.Release(LeftWin);
    EXPECT_EQ(keyboard.requests, 1);
    EXPECT_EQ(AfterPressEndedElsewhere(ChordState{}), ChordState{});
    EXPECT_EQ(AfterPressEndedElsewhere(ChordState{.windowsPress = RightWin}),
              (ChordState{.windowsPress = RightWin, .otherKeySincePress = true}));
}

TEST(ChordDecision, RandomSequencesKeepTheInvariantsForEveryKindOfShortcut) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (const Shortcut& shortcut : {WinSpace, AltSpace, CtrlShiftK, CtrlAltK, CopilotKey, WindowsKeyAlone}) {
        const std::array<std::uint32_t, 8> keys{
            LeftWin,  RightWin, shortcut.IsWindowsKeyAlone() ? E : shortcut.key, LeftShift, LeftCtrl, LeftAlt,
            RightAlt, A};
        Held.reset();
        SimulatedKeyboard keyboard(shortcut);
        for (int i = 0; i < 50000 && !HasFailure(); ++i) {
            // Now and then a key is held long, or a release goes by unseen.
            const std::uint32_t after = random() % 50 == 0 ? 2000 : random() % 100;
            if (random() % 200 == 0)
                keyboard.PressEndedElsewhere();
            // Lone taps of the Windows keys come often enough to be seen.
            const bool tap = shortcut.IsWindowsKeyAlone() && random() % 8 == 0;
            const std::uint32_t vk = tap ? (random() % 2 ? LeftWin : RightWin) : keys[random() % keys.size()];
            if (tap) {
                keyboard.Press(vk, false, 0, after);
                keyboard.Release(vk, false, 0, after);
            } else if (random() % 2) {
                keyboard.Press(vk, random() % 4 == 0, 0, after);
            } else {
                keyboard.Release(vk, random() % 4 == 0, 0, after);
            }
        }
        EXPECT_GT(keyboard.requests, 0) << PrintShortcut(shortcut).size();
    }
}

TEST(ChordDecision, OrdinaryKeysAskNoKeyStateWithAChosenShortcut) {
    Held.reset();
    Queries = 0;
    for (const Shortcut& shortcut : {WinSpace, AltSpace, CtrlShiftK})
        for (std::uint32_t vk : {A, 0x0Du, LeftWin, LeftShift, Mask})
            for (std::uintptr_t message : {Down, Up})
                for (ChordState state : {Idle, Chord})
                    DecideKeyEvent({HcAction, message, vk}, state, true, &IsHeld, shortcut);
    EXPECT_EQ(Queries, 0);
}

// Whether the program in front is one the shortcut is left alone for, and how often that
// was asked.
bool LeftAloneInFront = false;
int LeftAloneQueries = 0;

bool ProgramInFrontIsLeftAlone() {
    ++LeftAloneQueries;
    return LeftAloneInFront;
}

TEST(ChordDecision, InFrontOfAProgramLeftAloneEveryKeyGoesOnAndNothingIsMasked) {
    for (const Shortcut& shortcut : {DefaultShortcut, AltSpace, CtrlShiftK}) {
        const std::uint32_t modifier = shortcut.modifiers & Modifier::Win   ? LeftWin
                                       : shortcut.modifiers & Modifier::Alt ? LeftAlt
                                                                            : LeftCtrl;
        const std::vector<Step> steps =
            shortcut == CtrlShiftK
                ? std::vector<Step>{{P, LeftCtrl}, {P, LeftShift}, {P, K}, {P, K},
                                    {R, LeftCtrl}, {R, LeftShift}, {R, K}}
                : std::vector<Step>{
                      {P, modifier}, {P, shortcut.key}, {P, shortcut.key}, {R, modifier}, {R, shortcut.key}};
        Held.reset();
        LeftAloneInFront = true;
        LeftAloneQueries = 0;
        SimulatedKeyboard keyboard(shortcut, &ProgramInFrontIsLeftAlone);
        Play(keyboard, steps);
        EXPECT_EQ(keyboard.requests, 0) << PrintShortcut(shortcut).size();
        EXPECT_EQ(keyboard.maskTaps, 0) << "nothing masked";
        EXPECT_TRUE(keyboard.swallowed.empty()) << "nothing swallowed";
        EXPECT_EQ(LeftAloneQueries, 2) << "asked at each key-down of the shortcut, and then only";

        // Once another program is in front, the same keys bring up the palette.
        LeftAloneInFront = false;
        Play(keyboard, steps);
        EXPECT_EQ(keyboard.requests, 1);
    }
}

TEST(ChordDecision, TheWindowsKeyAloneAsksWhichProgramIsInFrontOnlyAtALoneReleaseAndThenLeavesItUntouched) {
    Held.reset();
    LeftAloneInFront = true;
    LeftAloneQueries = 0;
    SimulatedKeyboard keyboard(WindowsKeyAlone, &ProgramInFrontIsLeftAlone);
    Play(keyboard, {{P, LeftWin}, {P, E}, {R, E}, {R, LeftWin}}); // Windows+E: not asked
    EXPECT_EQ(LeftAloneQueries, 0);
    Play(keyboard, {{P, LeftWin}, {P, LeftWin}, {R, LeftWin}});
    EXPECT_EQ(LeftAloneQueries, 1);
    EXPECT_EQ(keyboard.requests, 0);
    EXPECT_EQ(keyboard.maskTaps, 0) << "the release handed on untouched";
    LeftAloneInFront = false;
    Play(keyboard, {{P, RightWin}, {R, RightWin}});
    EXPECT_EQ(LeftAloneQueries, 2);
    EXPECT_EQ(keyboard.requests, 1);
    EXPECT_EQ(keyboard.maskTaps, 1);
}

TEST(ChordDecision, TheWindowsKeyAloneAsksNoKeyState) {
    Held.reset();
    Queries = 0;
    SimulatedKeyboard keyboard(WindowsKeyAlone);
    Play(keyboard, {{P, LeftWin}, {R, LeftWin}, {P, LeftWin}, {P, E}, {R, E}, {R, LeftWin}, {P, A}, {R, A}});
    EXPECT_EQ(keyboard.requests, 1);
    EXPECT_EQ(Queries, 0);
}

TEST(ChordDecision, NoOtherKeyAsksWhichProgramIsInFront) {
    Held.reset();
    LeftAloneInFront = true;
    LeftAloneQueries = 0;
    SimulatedKeyboard keyboard(DefaultShortcut, &ProgramInFrontIsLeftAlone);
    for (std::uint32_t vk : {A, LeftWin, S, Shift, Mask}) { // S alone, and the rest with Windows held
        keyboard.Press(vk);
        keyboard.Release(vk);
    }
    keyboard.Press(LeftWin);
    for (std::uint32_t vk : {A, 0x20u, LeftWin})
        keyboard.Press(vk);
    keyboard.Press(Control);
    keyboard.Press(S); // with Ctrl: not the shortcut
    EXPECT_EQ(LeftAloneQueries, 0);
}

// AltGr as the system reports it: a left Ctrl of its own, then right Alt.
constexpr Step AltGrDown[] = {{P, LeftCtrl, AltGrControlScanCode}, {P, RightAlt}};
constexpr Step AltGrUp[] = {{R, LeftCtrl, AltGrControlScanCode}, {R, RightAlt}};

std::vector<Step> With(std::initializer_list<std::span<const Step>> parts) {
    std::vector<Step> steps;
    for (const auto part : parts)
        steps.insert(steps.end(), part.begin(), part.end());
    return steps;
}

TEST(ChordDecision, AltGrCountsAsNeitherCtrlNorAltSoItsCharactersAreTyped) {
    constexpr Step tapK[] = {{P, K}, {R, K}}, tapS[] = {{P, S}, {R, S}},
                   tapSpace[] = {{P, Space}, {R, Space}};
    constexpr Step tapQ[] = {{P, Q}, {R, Q}}, tapE[] = {{P, E}, {R, E}}, tap7[] = {{P, Seven}, {R, Seven}};
    constexpr Step realCtrlDown[] = {{P, LeftCtrl, 0x1D}}, realCtrlUp[] = {{R, LeftCtrl, 0x1D}};
    constexpr Step rightCtrlDown[] = {{P, RightControl}}, rightCtrlUp[] = {{R, RightControl}};
    constexpr Step leftAltDown[] = {{P, LeftAlt}}, leftAltUp[] = {{R, LeftAlt}};
    constexpr Step winDown[] = {{P, LeftWin}}, winUp[] = {{R, LeftWin}};
    constexpr Step rightAltDown[] = {{P, RightAlt}}, rightAltUp[] = {{R, RightAlt}};
    struct Case {
        const char* name;
        Shortcut shortcut;
        std::vector<Step> steps;
        int requests;
    };
    const Case cases[] = {
        {"AltGrK", CtrlAltK, With({AltGrDown, tapK, AltGrUp}), 0},
        {"AltGrHeldOverSeveralKeys", CtrlAltK, With({AltGrDown, tapK, tapK, tapK, AltGrUp}), 0},
        // @ and € on German layouts, ę on Polish, { with AltGr+7.
        {"AltGrSpaceWithAltSpace", AltSpace, With({AltGrDown, tapSpace, AltGrUp}), 0},
        {"AltGrQWithAltQ", AltQ, With({AltGrDown, tapQ, AltGrUp}), 0},
        {"AltGrEWithAltE", AltE, With({AltGrDown, tapE, AltGrUp}), 0},
        {"AltGr7WithAlt7", Alt7, With({AltGrDown, tap7, AltGrUp}), 0},
        {"AltGrSpaceHeldWithAltSpace", AltSpace,
         With({AltGrDown, AltGrDown, tapSpace, AltGrDown, tapSpace, AltGrUp}), 0},
        // A Ctrl the user holds beside AltGr is Ctrl; AltGr adds no Alt to it.
        {"RealLeftCtrlWithAltGr", CtrlAltK, With({realCtrlDown, AltGrDown, tapK, AltGrUp, realCtrlUp}), 0},
        {"RightCtrlWithAltGr", CtrlAltK, With({rightCtrlDown, AltGrDown, tapK, AltGrUp, rightCtrlUp}), 0},
        {"RealLeftCtrlWithAltGrIsCtrl", CtrlSpace,
         With({realCtrlDown, AltGrDown, tapSpace, AltGrUp, realCtrlUp}), 1},
        {"RightCtrlWithAltGrIsCtrl", CtrlSpace,
         With({rightCtrlDown, AltGrDown, tapSpace, AltGrUp, rightCtrlUp}), 1},
        {"LeftAltWithAltGrIsAlt", AltSpace, With({leftAltDown, AltGrDown, tapSpace, AltGrUp, leftAltUp}), 1},
        // The held Ctrl outlives a tap of AltGr, and AltGr outlives a tap of the real Ctrl.
        {"HeldCtrlThenAltGrTapThenAltGrSpace", AltSpace,
         With({realCtrlDown, AltGrDown, AltGrUp, AltGrDown, tapSpace, AltGrUp, realCtrlUp}), 0},
        {"HeldCtrlThenAltGrTapThenAltGrSpaceIsCtrl", CtrlSpace,
         With({realCtrlDown, AltGrDown, AltGrUp, AltGrDown, tapSpace, AltGrUp, realCtrlUp}), 1},
        {"HeldAltGrThenCtrlTapThenK", CtrlAltK, With({AltGrDown, realCtrlDown, realCtrlUp, tapK, AltGrUp}),
         0},
        {"HeldAltGrThenCtrlTapThenSpace", CtrlSpace,
         With({AltGrDown, realCtrlDown, realCtrlUp, tapSpace, AltGrUp}), 0},
        {"LeftCtrlLeftAlt", CtrlAltK, With({realCtrlDown, leftAltDown, tapK, leftAltUp, realCtrlUp}), 1},
        // Without AltGr's own Ctrl, right Alt is Alt (a layout without AltGr).
        {"LeftCtrlRightAltPressedByHand", CtrlAltK,
         With({realCtrlDown, rightAltDown, tapK, rightAltUp, realCtrlUp}), 1},
        {"RightAltSpaceWithoutAltGr", AltSpace, With({rightAltDown, tapSpace, rightAltUp}), 1},
        {"CtrlAltAfterAltGr", CtrlAltK, With({AltGrDown, tapK, AltGrUp, realCtrlDown, leftAltDown, tapK}), 1},
        {"WindowsSWithAltGr", DefaultShortcut, With({winDown, AltGrDown, tapS, AltGrUp, winUp}), 1},
        {"WindowsSAfterAltGr", DefaultShortcut, With({AltGrDown, tapK, AltGrUp, winDown, tapS, winUp}), 1},
    };
    for (const Case& c : cases) {
        Held.reset();
        SimulatedKeyboard keyboard(c.shortcut);
        Play(keyboard, c.steps);
        EXPECT_EQ(keyboard.requests, c.requests) << c.name;
        if (c.requests == 0) {
            EXPECT_TRUE(keyboard.swallowed.empty()) << c.name << ": the key goes on untouched";
            EXPECT_EQ(keyboard.maskTaps, 0) << c.name;
        }
    }
}

// A user on a layout with AltGr, pressing and releasing keys at random as fingers can:
// a press of a held key is its auto-repeat, and AltGr comes as the system reports it.
// Each event goes through the decision with the system's key state kept as the system
// keeps it (one state per key code, so AltGr's left Ctrl going up clears the left Ctrl
// the user still holds; a swallowed key-down leaves it unchanged).
class AltGrTypist {
public:
    explicit AltGrTypist(Shortcut shortcut) : shortcut_(shortcut) {}

    // The keys a finger can press.
    enum Finger {
        RealLeftCtrl,
        RightCtrl,
        LeftAltKey,
        AltGrKey,
        LeftShiftKey,
        LeftWinKey,
        RightWinKey,
        TheKey,
        Other,
        Fingers
    };

    void Press(Finger finger) {
        if (finger == TheKey && !down_[TheKey])
            firesThisPress_ = 0;
        if (!down_[finger])
            firesThisWindowsPress_[finger] = 0;
        if (finger == AltGrKey) {
            Feed(LeftControl, true, AltGrControlScanCode, finger);
            Feed(RightAlt, true, 0x38, finger);
        } else {
            Feed(VkOf(finger), true, ScanOf(finger), finger);
        }
        if (finger == RealLeftCtrl)
            leftCtrlHidden_ = false; // its key-down sets the system's state again
        down_[finger] = true;
    }

    void Release(Finger finger) {
        down_[finger] = false;
        if (finger == AltGrKey) {
            Feed(LeftControl, false, AltGrControlScanCode, finger);
            Feed(RightAlt, false, 0x38, finger);
            if (down_[RealLeftCtrl])
                leftCtrlHidden_ = true; // the system now counts the held left Ctrl as up
        } else {
            Feed(VkOf(finger), false, ScanOf(finger), finger);
            if (finger == RealLeftCtrl)
                leftCtrlHidden_ = false;
        }
    }

    bool IsDown(Finger finger) const { return down_[finger]; }
    const ChordState& State() const { return state_; }
    int requests = 0;

private:
    std::uint32_t VkOf(Finger finger) const {
        constexpr std::array<std::uint32_t, Fingers> vks{LeftCtrl, RightControl, LeftAlt, RightAlt, LeftShift,
                                                         LeftWin,  RightWin,     0,       A};
        if (finger == TheKey) // for the Windows key alone, any other key
            return shortcut_.IsWindowsKeyAlone() ? E : shortcut_.key;
        return vks[finger];
    }
    static std::uint32_t ScanOf(Finger finger) { return finger == RealLeftCtrl ? 0x1D : 0; }

    // The modifiers the user holds. Where the system itself has lost a held left Ctrl (AltGr
    // went up over it), either reading is right; AltGr is none of them.
    bool ModifiersMatch(bool withHiddenCtrl) const {
        std::uint8_t held = 0;
        if (down_[RightCtrl] || (down_[RealLeftCtrl] && (withHiddenCtrl || !leftCtrlHidden_)))
            held |= Modifier::Ctrl;
        if (down_[LeftAltKey])
            held |= Modifier::Alt;
        if (down_[LeftShiftKey])
            held |= Modifier::Shift;
        if (down_[LeftWinKey] || down_[RightWinKey])
            held |= Modifier::Win;
        return held == shortcut_.modifiers;
    }

    // The keys whose key-down the shortcut may swallow while its chord is under way: its
    // own key, and the Windows or Alt keys it holds, but never AltGr.
    bool MaySwallow(Finger finger) const {
        if (shortcut_.IsWindowsKeyAlone())
            return false; // its press is never delayed or swallowed
        if (finger == TheKey)
            return true;
        if ((shortcut_.modifiers & Modifier::Win) && (finger == LeftWinKey || finger == RightWinKey))
            return true;
        return (shortcut_.modifiers & Modifier::Alt) && finger == LeftAltKey;
    }

    void Feed(std::uint32_t vk, bool keyDown, std::uint32_t scanCode, Finger finger) {
        const bool alt = vk == LeftAlt || vk == RightAlt || Held[Alt] || Held[LeftAlt];
        const std::uintptr_t message = alt ? (keyDown ? SysDown : SysUp) : (keyDown ? Down : Up);
        const bool repeat = keyDown && down_[finger];
        const HookDecision d =
            DecideKeyEvent({HcAction, message, vk, scanCode}, state_, true, &IsHeld, shortcut_);
        const bool swallowed = !d.callNextHook;
        trail_ += (keyDown ? " v" : " ^") + std::to_string(vk) + (swallowed ? "x" : "") +
                  (d.sendRequest ? "!" : "");
        if (trail_.size() > 400)
            trail_.erase(0, trail_.size() - 400);
        const bool alone = shortcut_.IsWindowsKeyAlone();
        const bool copilotRelease =
            shortcut_ == CopilotKey && finger == TheKey && state_.chordActive && state_.sHeld;
        EXPECT_TRUE(keyDown || !swallowed || copilotRelease) << "a key-up of vk " << vk << " swallowed";
        EXPECT_FALSE(swallowed && !MaySwallow(finger)) << "an ordinary key-down of vk " << vk << " swallowed";
        if (swallowed && finger == TheKey && keyDown) {
            EXPECT_TRUE(d.state.chordActive) << "the shortcut's key swallowed outside its chord";
        }
        if (d.sendRequest && alone) {
            ++requests;
            EXPECT_TRUE((finger == LeftWinKey || finger == RightWinKey) && !keyDown) << "fired on vk " << vk;
            EXPECT_EQ(++firesThisWindowsPress_[finger], 1) << "a second fire in one press, after" << trail_;
        } else if (d.sendRequest) {
            ++requests;
            EXPECT_TRUE(finger == TheKey && keyDown) << "fired on vk " << vk;
            EXPECT_TRUE(ModifiersMatch(false) || (leftCtrlHidden_ && ModifiersMatch(true)))
                << "fired without exactly its modifiers";
            EXPECT_EQ(++firesThisPress_, 1)
                << "a second fire in one press" << (repeat ? " (an auto-repeat)" : "") << ", after" << trail_;
        }
        if (d.injectMaskTap) {
            EXPECT_TRUE(!keyDown && (state_.chordActive || (alone && d.sendRequest)))
                << "mask tap before vk " << vk;
        }
        if (!swallowed) {
            Held[vk] = keyDown;
            Held[Control] = Held[LeftCtrl] || Held[RightControl];
            Held[Alt] = Held[LeftAlt] || Held[RightAlt];
            Held[Shift] = Held[LeftShift];
        }
        state_ = d.state;
    }

    Shortcut shortcut_;
    ChordState state_;
    std::array<bool, Fingers> down_{};
    bool leftCtrlHidden_ = false; // held, but the system counts it as up since AltGr went up over it
    int firesThisPress_ = 0;
    std::array<int, Fingers> firesThisWindowsPress_{}; // for the Windows key alone, each key's own
    std::string trail_;                                // the last events, for a failure's message
};

TEST(ChordDecision, RandomTypingOnAnAltGrLayoutKeepsTheInvariants) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (const Shortcut& shortcut : {DefaultShortcut, AltSpace, AltQ, AltE, Alt7, CtrlSpace, CtrlAltK,
                                     CtrlShiftK, CopilotKey, WindowsKeyAlone}) {
        const std::wstring printed = PrintShortcut(shortcut);
        SCOPED_TRACE(std::string(printed.begin(), printed.end()));
        Held.reset();
        AltGrTypist typist(shortcut);
        for (int i = 0; i < 40000 && !HasFailure(); ++i) {
            const auto finger = static_cast<AltGrTypist::Finger>(random() % AltGrTypist::Fingers);
            // Presses a little more often than releases, so chords of several keys form.
            if (!typist.IsDown(finger) || random() % 5 < 2)
                typist.Press(finger);
            else
                typist.Release(finger);
        }
        for (int finger = 0; finger < AltGrTypist::Fingers; ++finger)
            if (typist.IsDown(static_cast<AltGrTypist::Finger>(finger)))
                typist.Release(static_cast<AltGrTypist::Finger>(finger));
        EXPECT_EQ(typist.State(), ChordState{}) << "a key left down once every key is up";
        EXPECT_TRUE(Held.none()) << "a key the system still counts as down";
        EXPECT_GT(typist.requests, 0) << "the shortcut fired at least once";
    }
}

} // namespace
