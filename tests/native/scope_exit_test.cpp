// The undoing half of a paired call runs once, at the scope's end however it is left,
// earlier when asked, and never once released.
#include "Tarn.ScopeExit.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(ScopeExit, UndoesOnceAtTheEndOfItsScope) {
    int undone = 0;
    {
        const Tarn::ScopeExit guard([&] { ++undone; });
        EXPECT_EQ(undone, 0) << "not before the scope ends";
    }
    EXPECT_EQ(undone, 1);
}

TEST(ScopeExit, UndoesOnAnEarlyReturnAndOnAnException) {
    int undone = 0;
    const auto leaveEarly = [&](bool early) {
        const Tarn::ScopeExit guard([&] { ++undone; });
        if (early)
            return 1;
        return 2;
    };
    EXPECT_EQ(leaveEarly(true), 1);
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(leaveEarly(false), 2);
    EXPECT_EQ(undone, 2);
    EXPECT_THROW(
        {
            const Tarn::ScopeExit guard([&] { ++undone; });
            throw std::runtime_error("left by an exception");
        },
        std::runtime_error);
    EXPECT_EQ(undone, 3);
}

TEST(ScopeExit, ResetUndoesNowAndNotAgain) {
    int undone = 0;
    {
        Tarn::ScopeExit guard([&] { ++undone; });
        guard.reset();
        EXPECT_EQ(undone, 1);
        guard.reset();
        EXPECT_EQ(undone, 1);
    }
    EXPECT_EQ(undone, 1) << "the scope's end undoes nothing more";
}

TEST(ScopeExit, ReleaseKeepsWhatWasDone) {
    int undone = 0;
    {
        Tarn::ScopeExit guard([&] { ++undone; });
        guard.release();
    }
    EXPECT_EQ(undone, 0);
    {
        Tarn::ScopeExit guard([&] { ++undone; });
        guard.release();
        guard.reset();
    }
    EXPECT_EQ(undone, 0) << "released, it is not undone even when asked to now";
}

} // namespace
