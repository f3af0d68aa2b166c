#include "KeyboardChord.h"

#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <initializer_list>
#include <random>
#include <string>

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

enum class Outcome { PassOn, Swallow, ShiftTapThenPass };

struct Row {
    const char* name;
    bool chordActive;
    bool canRequest;
    std::initializer_list<std::uint32_t> held;
    HookEvent event;
    Outcome outcome;
    bool chordActiveAfter;
    bool request;
};

const std::array<Row, 26> Rows{{
    {"LeftWinS", false, true, {LeftWin, S}, {HcAction, Down, S}, Outcome::Swallow, true, true},
    {"RightWinS", false, true, {RightWin, S}, {HcAction, Down, S}, Outcome::Swallow, true, true},
    {"SysKeyDownS", false, true, {LeftWin}, {HcAction, SysDown, S}, Outcome::Swallow, true, true},
    {"WinCtrlS", false, true, {LeftWin, Control}, {HcAction, Down, S}, Outcome::PassOn, false, false},
    {"WinAltS", false, true, {LeftWin, Alt}, {HcAction, Down, S}, Outcome::PassOn, false, false},
    {"WinShiftS", false, true, {RightWin, Shift}, {HcAction, Down, S}, Outcome::PassOn, false, false},
    {"SAlone", false, true, {S}, {HcAction, Down, S}, Outcome::PassOn, false, false},
    {"WinOtherLetter", false, true, {LeftWin}, {HcAction, Down, A}, Outcome::PassOn, false, false},
    {"AutoRepeatSFiresAgain", true, true, {LeftWin, S}, {HcAction, Down, S}, Outcome::Swallow, true, true},
    {"ChordWithoutMainFormStillSwallows", false, false, {LeftWin}, {HcAction, Down, S}, Outcome::Swallow,
     true, false},
    {"WinDownOutsideChord", false, true, {LeftWin}, {HcAction, Down, LeftWin}, Outcome::PassOn, false, false},
    {"RightWinRepeatOutsideChord", false, true, {RightWin}, {HcAction, Down, RightWin}, Outcome::PassOn, false,
     false},
    {"WinUpOutsideChord", false, true, {}, {HcAction, Up, LeftWin}, Outcome::PassOn, false, false},
    {"WinRepeatInChordWhileSHeld", true, true, {LeftWin, S}, {HcAction, Down, LeftWin}, Outcome::Swallow, true,
     false},
    {"RightWinRepeatInChordWhileSHeld", true, true, {RightWin, S}, {HcAction, SysDown, RightWin},
     Outcome::Swallow, true, false},
    {"WinDownAfterWinUpWhileSHeld", true, true, {S}, {HcAction, Down, LeftWin}, Outcome::Swallow, true, false},
    {"StaleChordWinDownWithoutS", true, true, {LeftWin}, {HcAction, Down, LeftWin}, Outcome::PassOn, false,
     false},
    {"StaleChordRightWinDownWithoutS", true, true, {}, {HcAction, SysDown, RightWin}, Outcome::PassOn, false,
     false},
    {"WinUpInChord", true, true, {S}, {HcAction, Up, LeftWin}, Outcome::ShiftTapThenPass, true, false},
    {"SysWinUpInChord", true, true, {S}, {HcAction, SysUp, RightWin}, Outcome::ShiftTapThenPass, true, false},
    {"SUpEndsChord", true, true, {LeftWin}, {HcAction, Up, S}, Outcome::PassOn, false, false},
    {"SysSUpEndsChord", true, true, {}, {HcAction, SysUp, S}, Outcome::PassOn, false, false},
    {"SUpOutsideChord", false, true, {}, {HcAction, Up, S}, Outcome::PassOn, false, false},
    {"OtherKeyInChord", true, true, {LeftWin, S}, {HcAction, Down, A}, Outcome::PassOn, true, false},
    {"HookCodeNotActionInChord", true, true, {LeftWin, S}, {3, Down, S}, Outcome::PassOn, true, false},
    {"HookCodeNegative", false, true, {LeftWin}, {-1, Down, S}, Outcome::PassOn, false, false},
}};

class ChordTableTest : public testing::TestWithParam<Row> {};

TEST_P(ChordTableTest, Decides) {
    const Row& row = GetParam();
    HoldOnly(row.held);
    Queries = 0;
    const HookDecision d = DecideKeyEvent(row.event, row.chordActive, row.canRequest, &IsHeld);
    EXPECT_EQ(d.chordActive, row.chordActiveAfter);
    EXPECT_EQ(d.sendRequest, row.request);
    EXPECT_LE(Queries, 5) << "the hook asks for at most five key states";
    switch (row.outcome) {
    case Outcome::PassOn:
        EXPECT_TRUE(d.callNextHook);
        EXPECT_FALSE(d.injectShiftTap);
        break;
    case Outcome::Swallow:
        EXPECT_FALSE(d.callNextHook);
        EXPECT_EQ(d.result, 1);
        EXPECT_FALSE(d.injectShiftTap);
        break;
    case Outcome::ShiftTapThenPass:
        EXPECT_FALSE(d.callNextHook);
        EXPECT_EQ(d.result, 0);
        EXPECT_TRUE(d.injectShiftTap);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(DecisionTable, ChordTableTest, testing::ValuesIn(Rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChordDecision, OrdinaryKeysAskNoKeyState) {
    Held.reset();
    Queries = 0;
    for (std::uint32_t vk : {A, 0x20u, 0x0Du, LeftWin, Shift})
        for (std::uintptr_t message : {Down, Up})
            DecideKeyEvent({HcAction, message, vk}, false, true, &IsHeld);
    EXPECT_EQ(Queries, 0);
}

// A keyboard that tracks which keys are held and feeds every event through the decision,
// as the hook would see it, checking the invariants after each one.
class SimulatedKeyboard {
public:
    void Press(std::uint32_t vk, bool sys) { Feed(vk, sys ? SysDown : Down); }
    void Release(std::uint32_t vk, bool sys) { Feed(vk, sys ? SysUp : Up); }
    int requests = 0;

private:
    void Feed(std::uint32_t vk, std::uintptr_t message) {
        const bool keyDown = message == Down || message == SysDown;
        const bool chordBefore = chord_;
        // The low-level hook runs before the key state changes for this event.
        const HookDecision d = DecideKeyEvent({HcAction, message, vk}, chord_, true, &IsHeld);
        const bool isWin = vk == LeftWin || vk == RightWin;
        const bool swallowed = !d.callNextHook && d.result == 1;
        if (swallowed) {
            const bool chordKeyDown = keyDown && vk == S;
            const bool winDownInChord = keyDown && isWin && chordBefore && Held[S];
            EXPECT_TRUE(chordKeyDown || winDownInChord) << "swallowed vk " << vk;
        }
        if (d.injectShiftTap) {
            EXPECT_TRUE(!keyDown && isWin && chordBefore) << "Shift tap before vk " << vk;
        }
        if (!keyDown && vk == S) {
            EXPECT_FALSE(d.chordActive) << "chord outlived its S release";
        }
        if (d.sendRequest)
            ++requests;
        chord_ = d.chordActive;
        Held[vk] = keyDown;
    }
    bool chord_ = false;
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

TEST(ChordDecision, ChordSequenceReleasingWindowsKeyFirst) {
    Held.reset();
    SimulatedKeyboard keyboard;
    keyboard.Press(LeftWin, false);
    keyboard.Press(S, false);
    keyboard.Press(S, false);       // auto-repeat fires again
    keyboard.Release(LeftWin, false); // Shift tap, chord stays
    keyboard.Press(LeftWin, false); // swallowed: S still held
    keyboard.Release(S, false);
    keyboard.Release(LeftWin, false);
    EXPECT_EQ(keyboard.requests, 2);
}

} // namespace
