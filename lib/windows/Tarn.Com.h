#pragma once
// The owner of one COM interface pointer: released once, movable, never copied; the
// owner of a BSTR; and the few VARIANT values the program passes.
#include "Tarn.Handles.h"

#include <objbase.h>
#include <oleauto.h>
#include <unknwn.h>

#include <utility>

namespace Tarn {

template <typename T> class ComPtr {
public:
    ComPtr() noexcept = default;
    ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            reset();
            pointer_ = std::exchange(other.pointer_, nullptr);
        }
        return *this;
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() { reset(); }

    T* get() const noexcept { return pointer_; }
    T* operator->() const noexcept { return pointer_; }
    explicit operator bool() const noexcept { return pointer_ != nullptr; }

    // For an out parameter: releases what is held and lends the slot.
    T** put() noexcept {
        reset();
        return &pointer_;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

    // The same object through another of its interfaces; empty when it has none.
    template <typename U> ComPtr<U> As(REFIID iid) const noexcept {
        ComPtr<U> other;
        if (pointer_)
            pointer_->QueryInterface(iid, other.put_void());
        return other;
    }

    void reset() noexcept {
        if (pointer_)
            std::exchange(pointer_, nullptr)->Release();
    }

private:
    T* pointer_ = nullptr;
};

using UniqueBstr = UniqueHandle<BSTR, SysFreeString>;

namespace Variant {

inline VARIANT Empty() {
    VARIANT value;
    VariantInit(&value);
    return value;
}

inline VARIANT Integer(LONG number) {
    VARIANT value = Empty();
    value.vt = VT_I4;
    value.lVal = number;
    return value;
}

// Borrows text: its holder frees it.
inline VARIANT Text(const UniqueBstr& text) {
    VARIANT value = Empty();
    value.vt = VT_BSTR;
    value.bstrVal = text.get();
    return value;
}

} // namespace Variant

// COM for the calling thread, apartment-threaded, for as long as the object lives.
class ComApartment {
public:
    ComApartment()
        : initialized_(
              SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        if (initialized_) // S_FALSE too: each success needs its own uninitialise
            CoUninitialize();
    }

private:
    bool initialized_;
};

} // namespace Tarn
