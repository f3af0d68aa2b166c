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
    if (leftAlone && leftAlone()) {
        unseen_ = 0;
        return false;
    }
    if (!answered_ && !backedOff_) {
        // The last installation did not help.
        pause_ = std::min(pause_ * 2, LongestPauseMilliseconds);
        backedOff_ = true;
    }
    if (now - installedAt_ < pause_)
        return false;
    installedAt_ = now;
    unseen_ = 0;
    answered_ = false;
    backedOff_ = false;
    return true;
}

} // namespace MainUI
