// The one-value hand-over between threads: the latest value wins, the giver learns when
// the taker has yet to hear of one, and nothing is lost or leaked (the sanitizers see).
#include "Tarn.LatestSlot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

// The use the answer is for: the giver wakes the taker only when Put says the slot was
// empty, and the taker takes once per wake. Every wake must then find a value (a Put that
// said "empty" too often wakes it for nothing), and the last value must be taken without
// a further wake (one that said "not empty" wrongly leaves it lying unheard of).
TEST(LatestSlot, PutSaysWhenToWakeTheTakerUnderConcurrency) {
    Tarn::LatestSlot<int> slot;
    constexpr int Last = 20000;
    std::atomic<int> wakes{0}; // stands in for the message the giver posts
    std::atomic<bool> givingDone{false};
    int takes = 0, emptyTakes = 0, last = 0;
    std::thread taker([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int handled = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (handled == wakes.load()) {
                if (givingDone.load() && handled == wakes.load())
                    return; // every wake handled after the last Put
                std::this_thread::yield();
                continue;
            }
            ++handled;
            ++takes;
            if (const auto value = slot.Take()) {
                EXPECT_GT(*value, last) << "values arrive in order, none twice";
                last = *value;
            } else {
                ++emptyTakes;
            }
        }
        ADD_FAILURE() << "the taker was still waking after 30 s";
    });
    int told = 0;
    for (int value = 1; value <= Last; ++value) {
        if (slot.Put(value)) {
            ++told;
            wakes.fetch_add(1);
        }
        if (value % 64 == 0)
            std::this_thread::yield(); // lets the taker in between, so both answers are seen
    }
    givingDone.store(true);
    taker.join();
    EXPECT_EQ(emptyTakes, 0) << "a wake found the slot empty";
    EXPECT_EQ(takes, told);
    EXPECT_EQ(last, Last) << "the last value was taken on the wake it came with";
    EXPECT_EQ(slot.Take(), nullptr) << "nothing left unheard of";
    EXPECT_GT(told, 1) << "the taker took values while the giver gave";
}
