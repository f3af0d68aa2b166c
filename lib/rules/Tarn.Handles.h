#pragma once
// One owner for every platform handle: a movable, non-copyable holder whose close
// function is part of its type.
#include <utility>

namespace Tarn {

template <typename T, auto Close>
class UniqueHandle {
public:
    UniqueHandle() noexcept = default;
    explicit UniqueHandle(T handle) noexcept : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, T{})) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other)
            reset(std::exchange(other.handle_, T{}));
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    T get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != T{}; }

    void reset(T handle = T{}) noexcept {
        if (handle_ != T{})
            Close(handle_);
        handle_ = handle;
    }

private:
    T handle_{};
};

} // namespace Tarn
