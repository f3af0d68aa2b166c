// The ring of the last presses: newest first, ten kept, the oldest overwritten, ages kept
// to the millisecond, an outcome amended only while its press is kept, and stamps from
// two threads at once all land whole.
#include "PressHistory.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace MainUI;

namespace {

constexpr std::uint64_t Start = 5'000'000;

TEST(PressHistory, AnEmptyRingHoldsNoPress) {
    const PressHistory history(Start);
    EXPECT_TRUE(history.Latest().empty());
}

TEST(PressHistory, KeepsThePressesNewestFirstWithTheirTimesAndDetails) {
    PressHistory history(Start);
    EXPECT_EQ(history.Stamp(PressOutcome::ShowEvent, 0, Start + 10), 0u);
    EXPECT_EQ(history.Stamp(PressOutcome::FullScreen, 2, Start + 2500), 1u);
    EXPECT_EQ(history.Stamp(PressOutcome::IgnoredProgram, 0xBEEF, Start + 0xFF'FFFF'FFFFull), 2u);
    const std::vector<Press> expected{{Start + 0xFF'FFFF'FFFFull, PressOutcome::IgnoredProgram, 0xBEEF},
                                      {Start + 2500, PressOutcome::FullScreen, 2},
                                      {Start + 10, PressOutcome::ShowEvent, 0}};
    EXPECT_EQ(history.Latest(), expected);
}

TEST(PressHistory, KeepsTheLastTenAndOverwritesTheOldestThroughManyRounds) {
    PressHistory history(Start);
    constexpr std::uint64_t Stamped = 10 * 16 * 3 + 7; // past the rounds a slot tells apart
    for (std::uint64_t i = 0; i < Stamped; ++i)
        history.Stamp(i % 2 ? PressOutcome::Clicked : PressOutcome::Started, static_cast<std::uint16_t>(i),
                      Start + i * 1000);
    const std::vector<Press> latest = history.Latest();
    ASSERT_EQ(latest.size(), PressHistory::Kept);
    for (std::size_t k = 0; k < latest.size(); ++k) {
        const std::uint64_t i = Stamped - 1 - k;
        EXPECT_EQ(latest[k], (Press{Start + i * 1000, i % 2 ? PressOutcome::Clicked : PressOutcome::Started,
                                    static_cast<std::uint16_t>(i)}))
            << k;
    }
}

TEST(PressHistory, AClockBeforeTheStartCountsAsTheStart) {
    PressHistory history(Start);
    history.Stamp(PressOutcome::PutAway, 0, Start - 1);
    EXPECT_EQ(history.Latest().at(0).at, Start);
}

TEST(PressHistory, AnOutcomeIsAmendedOnlyFromWhatItWasAndWhileItIsKept) {
    PressHistory history(Start);
    const std::uint64_t summoned = history.Stamp(PressOutcome::ShowEvent, 0, Start + 100);
    EXPECT_FALSE(history.Amend(summoned, PressOutcome::Clicked, PressOutcome::NotInSight));
    EXPECT_FALSE(history.Amend(PressHistory::NoPress, PressOutcome::ShowEvent, PressOutcome::NotInSight));
    EXPECT_TRUE(history.Amend(summoned, PressOutcome::ShowEvent, PressOutcome::NotInSight));
    EXPECT_EQ(history.Latest().at(0), (Press{Start + 100, PressOutcome::NotInSight, 0}));
    EXPECT_FALSE(history.Amend(summoned, PressOutcome::ShowEvent, PressOutcome::NotInSight)) << "once";

    const std::uint64_t old = history.Stamp(PressOutcome::ShowEvent, 0, Start + 200);
    for (std::size_t i = 0; i < PressHistory::Kept; ++i)
        history.Stamp(PressOutcome::Clicked, 0, Start + 300);
    EXPECT_FALSE(history.Amend(old, PressOutcome::ShowEvent, PressOutcome::NotInSight)) << "no longer kept";
    for (const Press& press : history.Latest())
        EXPECT_EQ(press.outcome, PressOutcome::Clicked);
}

TEST(PressHistory, StampsFromTwoThreadsAtOnceAllLandWhole) {
    PressHistory history(Start);
    constexpr int Each = 20000;
    const auto stamp = [&history](PressOutcome outcome, std::uint16_t detail) {
        for (int i = 0; i < Each; ++i)
            history.Stamp(outcome, detail, Start + static_cast<std::uint64_t>(i));
    };
    std::thread hook(stamp, PressOutcome::FullScreen, 1);
    std::thread main(stamp, PressOutcome::ShowEvent, 7);
    std::vector<Press> seen;
    for (int look = 0; look < 200; ++look)
        for (const Press& press : history.Latest())
            seen.push_back(press);
    hook.join();
    main.join();
    EXPECT_EQ(history.Latest().size(), PressHistory::Kept);
    for (const Press& press : seen) // never a mix of two stamps
        EXPECT_TRUE((press.outcome == PressOutcome::FullScreen && press.detail == 1) ||
                    (press.outcome == PressOutcome::ShowEvent && press.detail == 7));
}

TEST(PressHistory, AProgramsNameTagIsItsFileNameWithoutCase) {
    EXPECT_EQ(ProgramNameTag(L"C:\\Windows\\System32\\NOTEPAD.EXE"), ProgramNameTag(L"notepad.exe"));
    EXPECT_EQ(ProgramNameTag(L"Z:/tmp/notepad.exe"), ProgramNameTag(L"Notepad.exe"));
    EXPECT_NE(ProgramNameTag(L"notepad.exe"), ProgramNameTag(L"mstsc.exe"));
    EXPECT_NE(ProgramNameTag(L"notepad.exe"), ProgramNameTag(L"notepad.ex"));
}

} // namespace
