#pragma once
// One value on its way from one thread to another, the latest winning: the giver leaves
// it and the taker takes it, each side by one atomic exchange, so the value has one owner
// at any time and what the taker never took is replaced, never piled up.
#include <atomic>
#include <memory>
#include <utility>

namespace Tarn {

template <typename T> class LatestSlot {
public:
    LatestSlot() = default;
    LatestSlot(const LatestSlot&) = delete;
    LatestSlot& operator=(const LatestSlot&) = delete;
    ~LatestSlot() { delete slot_.exchange(nullptr); }

    // Leaves value in place of one not taken yet; true when the slot was empty, so the
    // taker has not been told of a value there yet.
    bool Put(T value) {
        const std::unique_ptr<T> replaced(slot_.exchange(new T(std::move(value))));
        return !replaced;
    }

    // What was left, or nothing.
    std::unique_ptr<T> Take() { return std::unique_ptr<T>(slot_.exchange(nullptr)); }

private:
    std::atomic<T*> slot_{nullptr};
};

} // namespace Tarn
