#pragma once
// Notices a keyboard hook that the system no longer calls. Windows removes a low-level
// hook that once took too long to answer, without telling its owner; the keys still
// arrive through raw input. When several key-downs in a row arrive there and none of
// them reached the hook, the hook should be installed again.
#include <cstdint>

namespace MainUI {

class HookWatchdog {
public:
    static constexpr unsigned UnseenLimit = 3;                    // key-downs the hook missed in a row
    static constexpr std::uint64_t FirstPauseMilliseconds = 1000; // least time between installations
    static constexpr std::uint64_t LongestPauseMilliseconds = 60000;

    // installedAt: when the hook was installed, in milliseconds of a steady clock.
    explicit HookWatchdog(std::uint64_t installedAt) : installedAt_(installedAt) {}

    // The hook was called for a key-down.
    void HookSawKeyDown();

    // Asks whether the program in front is one the shortcut is left alone for: its own
    // hook takes the keys before this one, and rightly so.
    using LeftAloneQuery = bool (*)();

    // A key-down arrived through raw input at now; true when the hook is to be installed
    // again, which the caller then does at once. leftAlone is asked only when an
    // installation would otherwise be due; while it says yes, the missed keys do not count.
    bool RawKeyDown(std::uint64_t now, LeftAloneQuery leftAlone = nullptr);

    std::uint64_t Pause() const { return pause_; }

private:
    std::uint64_t installedAt_;
    std::uint64_t pause_ = FirstPauseMilliseconds;
    unsigned unseen_ = 0;
    // Whether the hook has been called since it was last installed. When an installation
    // did not help (another program's hook may be swallowing the keys before this one),
    // the pause before the next doubles, so the two never take turns at full speed.
    bool answered_ = true;
};

} // namespace MainUI
