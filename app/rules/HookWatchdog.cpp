#include "HookWatchdog.h"

#include <algorithm>

namespace MainUI {

void HookWatchdog::HookSawKeyDown() {
    unseen_ = 0;
    if (!answered_) {
        answered_ = true;
        pause_ = FirstPauseMilliseconds;
    }
}

bool HookWatchdog::RawKeyDown(std::uint64_t now, LeftAloneQuery leftAlone) {
    if (++unseen_ < UnseenLimit)
        return false;
    // After an installation that did not help (the hook has not been called since), the
    // next waits twice as long.
    const std::uint64_t pause = answered_ ? pause_ : std::min(pause_ * 2, LongestPauseMilliseconds);
    if (now - installedAt_ < pause)
        return false;
    // Only now, with an installation due, is the program in front asked about.
    if (leftAlone && leftAlone()) {
        unseen_ = 0;
        return false;
    }
    pause_ = pause;
    installedAt_ = now;
    unseen_ = 0;
    answered_ = false;
    return true;
}

} // namespace MainUI
