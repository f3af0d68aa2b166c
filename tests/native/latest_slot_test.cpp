// The one-value hand-over between threads: the latest value wins, the giver learns when
// the taker has yet to hear of one, and nothing is lost or leaked (the sanitizers see).
#include "Tarn.LatestSlot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

TEST(LatestSlot, TheLatestValueWinsAndTheGiverLearnsWhenTheSlotWasEmpty) {
    Tarn::LatestSlot<std::string> slot;
    EXPECT_EQ(slot.Take(), nullptr);
    EXPECT_TRUE(slot.Put("first")) << "an empty slot: the taker is to be told";
    EXPECT_FALSE(slot.Put("second")) << "a value not taken yet: the taker was told already";
    const auto taken = slot.Take();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, "second");
    EXPECT_EQ(slot.Take(), nullptr);
    EXPECT_TRUE(slot.Put("left behind")) << "freed with the slot";
}

TEST(LatestSlot, ATakerOnAnotherThreadEndsWithTheLastValue) {
    Tarn::LatestSlot<int> slot;
    constexpr int Last = 10000;
    std::atomic<int> seen{0};
    std::thread taker([&] {
        while (seen.load() != Last)
            if (const auto value = slot.Take()) {
                EXPECT_GT(*value, seen.load()) << "values arrive in order, none twice";
                seen.store(*value);
            }
    });
    for (int value = 1; value <= Last; ++value)
        slot.Put(value);
    taker.join();
    EXPECT_EQ(seen.load(), Last);
}
