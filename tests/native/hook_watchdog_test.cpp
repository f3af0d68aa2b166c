#include "HookWatchdog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using MainUI::HookWatchdog;

namespace {

constexpr std::uint64_t Start = 100000;

// Feeds n raw key-downs 10 ms apart from at, the hook seeing them when hookSees; returns
// the times of the installations asked for.
std::vector<std::uint64_t> Type(HookWatchdog& watchdog, std::uint64_t& at, int n, bool hookSees) {
    std::vector<std::uint64_t> installs;
    for (int i = 0; i < n; ++i, at += 10) {
        if (watchdog.RawKeyDown(at))
            installs.push_back(at);
        if (hookSees)
            watchdog.HookSawKeyDown();
    }
    return installs;
}

TEST(HookWatchdog, AHookThatSeesEveryKeyIsLeftAlone) {
    HookWatchdog watchdog(Start);
    std::uint64_t at = Start + 5000;
    EXPECT_TRUE(Type(watchdog, at, 10000, true).empty());
}

TEST(HookWatchdog, ThreeMissedKeyDownsInARowAskForAnInstallation) {
    HookWatchdog watchdog(Start);
    std::uint64_t at = Start + 5000;
    EXPECT_FALSE(watchdog.RawKeyDown(at));
    EXPECT_FALSE(watchdog.RawKeyDown(at + 10));
    EXPECT_TRUE(watchdog.RawKeyDown(at + 20));
}

TEST(HookWatchdog, AKeyTheHookSawStartsTheCountAgain) {
    HookWatchdog watchdog(Start);
    const std::uint64_t at = Start + 5000;
    EXPECT_FALSE(watchdog.RawKeyDown(at));
    EXPECT_FALSE(watchdog.RawKeyDown(at + 10));
    watchdog.HookSawKeyDown();
    EXPECT_FALSE(watchdog.RawKeyDown(at + 20));
    EXPECT_FALSE(watchdog.RawKeyDown(at + 30));
    EXPECT_TRUE(watchdog.RawKeyDown(at + 40));
}

TEST(HookWatchdog, WaitsASecondAfterTheLastInstallation) {
    HookWatchdog watchdog(Start);
    std::uint64_t at = Start + 100;
    const auto installs = Type(watchdog, at, 200, false);
    ASSERT_FALSE(installs.empty());
    EXPECT_EQ(installs.front(), Start + HookWatchdog::FirstPauseMilliseconds);
}

TEST(HookWatchdog, AnInstallationThatHelpsKeepsTheShortPause) {
    HookWatchdog watchdog(Start);
    std::uint64_t at = Start + 5000;
    for (int round = 0; round < 5; ++round) {
        EXPECT_EQ(Type(watchdog, at, 3, false).size(), 1u) << "round " << round;
        Type(watchdog, at, 5, true); // the new hook is called
        at += HookWatchdog::FirstPauseMilliseconds;
        EXPECT_EQ(watchdog.Pause(), HookWatchdog::FirstPauseMilliseconds);
    }
}

TEST(HookWatchdog, ALastingDisagreementBacksOffAndNeverInstallsTwiceInASecond) {
    HookWatchdog watchdog(Start);
    std::uint64_t at = Start;
    const auto installs = Type(watchdog, at, 60 * 60 * 100, false); // an hour of keys, 100 a second
    ASSERT_GE(installs.size(), 2u);
    for (std::size_t i = 1; i < installs.size(); ++i)
        EXPECT_GE(installs[i] - installs[i - 1], HookWatchdog::FirstPauseMilliseconds);
    EXPECT_EQ(installs[1] - installs[0], 2 * HookWatchdog::FirstPauseMilliseconds) << "the pause doubles";
    EXPECT_EQ(installs.back() - installs[installs.size() - 2], HookWatchdog::LongestPauseMilliseconds);
    EXPECT_LT(installs.size(), 70u) << "about one a minute once backed off";
}

bool LeftAloneInFront = false;
int LeftAloneQueries = 0;

bool ProgramInFrontIsLeftAlone() {
    ++LeftAloneQueries;
    return LeftAloneInFront;
}

TEST(HookWatchdog, KeysTakenByTheHookOfAProgramLeftAloneAskForNoInstallation) {
    HookWatchdog watchdog(Start);
    std::uint64_t at = Start + 5000;
    LeftAloneInFront = true;
    LeftAloneQueries = 0;
    for (int i = 0; i < 3000; ++i, at += 10)
        EXPECT_FALSE(watchdog.RawKeyDown(at, &ProgramInFrontIsLeftAlone)) << "key " << i;
    EXPECT_EQ(LeftAloneQueries, 1000)
        << "asked once for every third missed key, when an installation was due";

    // Once it is no longer in front, the count starts afresh.
    LeftAloneInFront = false;
    EXPECT_FALSE(watchdog.RawKeyDown(at, &ProgramInFrontIsLeftAlone));
    EXPECT_FALSE(watchdog.RawKeyDown(at + 10, &ProgramInFrontIsLeftAlone));
    EXPECT_TRUE(watchdog.RawKeyDown(at + 20, &ProgramInFrontIsLeftAlone));
}

// The program in front is asked about only once an installation is due: not within the
// pause after the last one, nor while the pause has doubled for one that did not help.
TEST(HookWatchdog, AsksWhichProgramIsInFrontOnlyWhenAnInstallationIsDue) {
    HookWatchdog watchdog(Start);
    LeftAloneInFront = false;
    LeftAloneQueries = 0;
    std::uint64_t at = Start + 10;
    for (; at < Start + HookWatchdog::FirstPauseMilliseconds; at += 10)
        EXPECT_FALSE(watchdog.RawKeyDown(at, &ProgramInFrontIsLeftAlone)) << "at " << at - Start;
    EXPECT_EQ(LeftAloneQueries, 0) << "missed keys within the first pause";
    EXPECT_TRUE(watchdog.RawKeyDown(at, &ProgramInFrontIsLeftAlone));
    EXPECT_EQ(LeftAloneQueries, 1) << "asked once, for the installation that was due";

    // The new hook is never called: the next installation waits twice the pause, and
    // nothing is asked before it is due.
    const std::uint64_t installed = at;
    for (at += 10; at < installed + 2 * HookWatchdog::FirstPauseMilliseconds; at += 10)
        EXPECT_FALSE(watchdog.RawKeyDown(at, &ProgramInFrontIsLeftAlone)) << "at " << at - installed;
    EXPECT_EQ(LeftAloneQueries, 1) << "missed keys within the doubled pause";
    LeftAloneInFront = true;
    EXPECT_FALSE(watchdog.RawKeyDown(at, &ProgramInFrontIsLeftAlone)) << "left alone: no installation";
    EXPECT_EQ(LeftAloneQueries, 2);
    LeftAloneInFront = false;
    EXPECT_FALSE(watchdog.RawKeyDown(at + 10, &ProgramInFrontIsLeftAlone)) << "the count starts afresh";
    EXPECT_FALSE(watchdog.RawKeyDown(at + 20, &ProgramInFrontIsLeftAlone));
    EXPECT_TRUE(watchdog.RawKeyDown(at + 30, &ProgramInFrontIsLeftAlone))
        << "due, and another program in front";
    EXPECT_EQ(LeftAloneQueries, 3);
}

TEST(HookWatchdog, AHookThatSeesTheKeysNeverAsksWhichProgramIsInFront) {
    HookWatchdog watchdog(Start);
    std::uint64_t at = Start + 5000;
    LeftAloneQueries = 0;
    for (int i = 0; i < 1000; ++i, at += 10) {
        watchdog.RawKeyDown(at, &ProgramInFrontIsLeftAlone);
        watchdog.HookSawKeyDown();
    }
    EXPECT_EQ(LeftAloneQueries, 0);
}

} // namespace
