#pragma once
// One owner for every platform handle: a movable, non-copyable holder whose close
// function and invalid value are part of its type.
#include <utility>

namespace Tarn {

// The value most handles have when there is none: null.
template <typename T> constexpr T NullHandle() noexcept {
    return T{};
}

// Invalid: the value that means "nothing held", never closed. Null unless the type says
// otherwise, as a file's HANDLE does (INVALID_HANDLE_VALUE: Tarn::Windows::FileHandle).
template <typename T, auto Close, T (*Invalid)() noexcept = NullHandle<T>> class UniqueHandle {
public:
    UniqueHandle() noexcept = default;
    explicit UniqueHandle(T handle) noexcept : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    T get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != Invalid(); }

    void reset(T handle = Invalid()) noexcept {
        if (handle_ != Invalid())
            Close(handle_);
        handle_ = handle;
    }

    // For an out parameter: closes what is held and lends the slot, which holds the
    // invalid value until the call fills it.
    T* put() noexcept {
        reset();
        return &handle_;
    }

    // Gives the handle up without closing it: the caller owns it now.
    [[nodiscard]] T release() noexcept { return std::exchange(handle_, Invalid()); }

private:
    T handle_ = Invalid();
};

} // namespace Tarn
