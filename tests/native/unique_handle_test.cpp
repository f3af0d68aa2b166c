// The owner of a handle: each handle it was given is closed once, when it lets go of it,
// never the type's invalid value, and never one it gave up.
#include "Tarn.Handles.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The handles the fake close function was called with, in order.
std::vector<int> Closed;
void FakeClose(int handle) {
    Closed.push_back(handle);
}

// A handle whose invalid value is not zero, as a file's is not null: 0 is a handle then.
constexpr int MinusOne() noexcept {
    return -1;
}

using Handle = Tarn::UniqueHandle<int, FakeClose>;
using MinusOneHandle = Tarn::UniqueHandle<int, FakeClose, MinusOne>;

class UniqueHandleTest : public testing::Test {
protected:
    void SetUp() override { Closed.clear(); }
};

// What a system call with an out parameter does: writes the new handle there.
void Open(int* slot, int handle) {
    *slot = handle;
}

TEST_F(UniqueHandleTest, PutClosesWhatIsHeldOnceAndLendsAnEmptySlot) {
    Handle handle(7);
    int* slot = handle.put();
    EXPECT_EQ(Closed, std::vector<int>{7}) << "the handle held before";
    EXPECT_EQ(*slot, 0) << "the slot holds the invalid value until the call fills it";
    EXPECT_FALSE(handle);
    Open(slot, 8);
    EXPECT_EQ(handle.get(), 8);
    EXPECT_TRUE(handle);
    Open(handle.put(), 9);
    EXPECT_EQ(Closed, (std::vector<int>{7, 8}));
    static_cast<void>(handle.put()); // a call that fails leaves the slot as it was lent
    static_cast<void>(handle.put());
    EXPECT_EQ(Closed, (std::vector<int>{7, 8, 9})) << "nothing held: nothing more closed";
}

TEST_F(UniqueHandleTest, ReleaseGivesTheHandleUpWithoutClosingIt) {
    {
        Handle handle(5);
        EXPECT_EQ(handle.release(), 5);
        EXPECT_FALSE(handle);
        EXPECT_EQ(handle.get(), 0);
        EXPECT_EQ(Handle().release(), 0) << "an empty holder gives up the invalid value";
    }
    EXPECT_TRUE(Closed.empty()) << "released, so the holder's end closes nothing";
}

TEST_F(UniqueHandleTest, TheInvalidValueIsNeverClosedAndAnyOtherIs) {
    {
        const Handle none;
        const Handle null(0);
        const MinusOneHandle minusOneNone;
        const MinusOneHandle minusOne(-1);
        EXPECT_FALSE(none);
        EXPECT_FALSE(null);
        EXPECT_FALSE(minusOneNone);
        EXPECT_EQ(minusOneNone.get(), -1) << "an empty holder holds its own invalid value";
        EXPECT_FALSE(minusOne);
        EXPECT_EQ(Handle(-1).get(), -1) << "-1 is a handle where null is the invalid value";
    }
    EXPECT_EQ(Closed, std::vector<int>{-1}) << "only the -1 held where null means nothing";
    Closed.clear();
    {
        MinusOneHandle zero(0);
        EXPECT_TRUE(zero) << "0 is a handle where -1 is the invalid value";
        EXPECT_EQ(*zero.put(), -1);
        zero.reset(3);
        zero.reset();
        zero.reset();
    }
    EXPECT_EQ(Closed, (std::vector<int>{0, 3}));
}

TEST_F(UniqueHandleTest, AMoveHandsTheHandleOnAndTheOneMovedFromClosesNothing) {
    {
        Handle first(1);
        Handle second(std::move(first));
        EXPECT_FALSE(first); // NOLINT(bugprone-use-after-move): what is left is empty
        EXPECT_EQ(second.get(), 1);
        Handle third(3);
        third = std::move(second);
        EXPECT_EQ(Closed, std::vector<int>{3}) << "the handle the target held";
        EXPECT_EQ(third.get(), 1);
        Handle& same = third;
        third = std::move(same);
        EXPECT_EQ(third.get(), 1) << "moved onto itself, it keeps its handle";
        MinusOneHandle minusOne(0);
        MinusOneHandle taken(std::move(minusOne));
        EXPECT_EQ(minusOne.get(), -1) << "left with its own invalid value"; // NOLINT(bugprone-use-after-move)
        EXPECT_TRUE(taken);
    }
    EXPECT_EQ(Closed, (std::vector<int>{3, 0, 1})) << "each once, at its holder's end";
}

} // namespace
