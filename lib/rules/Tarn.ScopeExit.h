#pragma once
// The undoing half of a paired call, run when the scope ends however it ends: written
// beside the doing half, so no return between them can skip it.
#include <utility>

namespace Tarn {

template <typename Undo> class ScopeExit {
public:
    explicit ScopeExit(Undo undo) : undo_(std::move(undo)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() { reset(); }

    // Undoes now rather than at the scope's end; once.
    void reset() {
        if (std::exchange(armed_, false))
            undo_();
    }

    // Never undoes: what was done stays.
    void release() noexcept { armed_ = false; }

private:
    Undo undo_;
    bool armed_ = true;
};

} // namespace Tarn
