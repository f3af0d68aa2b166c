// Values handed from many threads to one taker: all arrive, each once, in the order each
// giver gave them, and the giver learns when the taker is to be woken.
#include "Tarn.Inbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

TEST(Inbox, TakesAllInTheOrderGivenAndSaysWhenItWasEmpty) {
    Tarn::Inbox<std::string> inbox;
    EXPECT_TRUE(inbox.TakeAll().empty());
    EXPECT_TRUE(inbox.Put("first")) << "an empty inbox: the taker is to be woken";
    EXPECT_FALSE(inbox.Put("second")) << "one not taken yet: the taker was woken for it";
    EXPECT_FALSE(inbox.Put("first"));
    EXPECT_EQ(inbox.TakeAll(), (std::deque<std::string>{"first", "second", "first"}));
    EXPECT_TRUE(inbox.TakeAll().empty());
    EXPECT_TRUE(inbox.Put("left behind")) << "freed with the inbox";
}

// The use it is for: givers wake the taker only when Put says the inbox was empty, and the
// taker takes all once per wake. Nothing given may then lie unheard of after the last wake.
TEST(Inbox, EveryValueOfEveryGiverArrivesOnceAndInItsGiversOrder) {
    Tarn::Inbox<int> inbox;
    constexpr int Givers = 4, Each = 5000;
    std::atomic<int> wakes{0};
    std::atomic<int> giving{Givers};
    std::vector<std::vector<int>> seen(Givers);
    std::thread taker([&] {
        int handled = 0;
        for (;;) {
            if (handled == wakes.load()) {
                if (giving.load() == 0 && handled == wakes.load())
                    return;
                std::this_thread::yield();
                continue;
            }
            ++handled;
            for (const int value : inbox.TakeAll())
                seen[static_cast<std::size_t>(value / Each)].push_back(value % Each);
        }
    });
    std::vector<std::thread> givers;
    for (int g = 0; g < Givers; ++g)
        givers.emplace_back([&, g] {
            for (int i = 0; i < Each; ++i)
                if (inbox.Put(g * Each + i))
                    ++wakes;
            --giving;
        });
    for (std::thread& giver : givers)
        giver.join();
    taker.join();
    for (int g = 0; g < Givers; ++g) {
        ASSERT_EQ(seen[static_cast<std::size_t>(g)].size(), static_cast<std::size_t>(Each)) << "giver " << g;
        for (int i = 0; i < Each; ++i)
            ASSERT_EQ(seen[static_cast<std::size_t>(g)][static_cast<std::size_t>(i)], i) << "giver " << g;
    }
}
