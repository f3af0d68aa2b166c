#pragma once
// Values on their way from any thread to one taker, in the order given: each giver adds
// its value by one atomic exchange and the taker takes all there are by another, so every
// value has one owner at any time. What crosses to the taker's thread is only the wake-up
// the giver posts; a message that another program forges finds nothing, or what was given.
#include <atomic>
#include <deque>
#include <utility>

namespace Tarn {

template <typename T> class Inbox {
public:
    Inbox() = default;
    Inbox(const Inbox&) = delete;
    Inbox& operator=(const Inbox&) = delete;
    ~Inbox() { TakeAll(); }

    // Adds value after those not taken yet; true when there were none, so the taker has
    // not been woken for any yet.
    bool Put(T value) {
        Node* node = new Node{std::move(value), head_.load(std::memory_order_relaxed)};
        while (!head_.compare_exchange_weak(node->next, node, std::memory_order_release,
                                            std::memory_order_relaxed)) {
        }
        return node->next == nullptr;
    }

    // Everything given and not taken yet, oldest first.
    std::deque<T> TakeAll() {
        std::deque<T> taken;
        // The newest is at the head: each in turn goes to the front.
        for (Node* node = head_.exchange(nullptr, std::memory_order_acquire); node;) {
            taken.push_front(std::move(node->value));
            delete std::exchange(node, node->next);
        }
        return taken;
    }

private:
    struct Node {
        T value;
        Node* next;
    };
    std::atomic<Node*> head_{nullptr};
};

} // namespace Tarn
