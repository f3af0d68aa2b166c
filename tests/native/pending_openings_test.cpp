// The opening thread's rule for targets the desktop shell could not open yet: they wait,
// one entry each, and are given up half a minute after their latest request. Nothing in
// it opens a target another way.
#include "Tarn.Windows.Shell.Rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tarn::Windows::Shell::PendingOpenings;

namespace {

constexpr std::uint64_t GiveUp = PendingOpenings::GiveUpMilliseconds;
const std::wstring Palette = L"x-cmdpal://";
const std::wstring Site = L"https://www.example.com/";

TEST(PendingOpenings, DesktopReachedAtOnceLeavesNothingWaiting) {
    PendingOpenings pending;
    pending.Requested(Palette, 0);
    pending.Opened(Palette);
    EXPECT_TRUE(pending.Empty());
}

TEST(PendingOpenings, DesktopNotReachedKeepsTheTargetUntilHalfAMinuteAfterItsLatestRequest) {
    PendingOpenings pending;
    pending.Requested(Palette, 1000);
    EXPECT_FALSE(pending.Unreached(Palette, 1000));
    EXPECT_FALSE(pending.Unreached(Palette, 1000 + GiveUp - 1));
    EXPECT_EQ(pending.Waiting(), std::vector<std::wstring>{Palette});
    EXPECT_TRUE(pending.Unreached(Palette, 1000 + GiveUp)) << "given up: the user is told";
    EXPECT_TRUE(pending.Empty());
    EXPECT_FALSE(pending.Unreached(Palette, 1000 + 2 * GiveUp)) << "told once";
}

TEST(PendingOpenings, ALaterRequestForAWaitingTargetKeepsOneEntryDatedByTheLatest) {
    PendingOpenings pending;
    pending.Requested(Palette, 0);
    pending.Requested(Site, 10);
    pending.Requested(Palette, 20000);
    EXPECT_EQ(pending.Waiting(), (std::vector<std::wstring>{Site, Palette}));
    EXPECT_TRUE(pending.Unreached(Site, GiveUp + 10));
    EXPECT_FALSE(pending.Unreached(Palette, GiveUp + 10)) << "its clock restarted with the latest request";
    EXPECT_TRUE(pending.Unreached(Palette, GiveUp + 20000));
}

TEST(PendingOpenings, TheDesktopComingBackOpensEachWaitingTargetOnce) {
    PendingOpenings pending;
    pending.Requested(Palette, 0);
    pending.Requested(Site, 0);
    for (const std::wstring& target : pending.Waiting())
        pending.Opened(target);
    EXPECT_TRUE(pending.Empty());
    EXPECT_FALSE(pending.Unreached(Palette, GiveUp)) << "an opened target is not reported";
}

} // namespace
