#include "FullScreen.h"

#include <algorithm>

namespace MainUI {

bool CoversMonitor(ScreenRect window, ScreenRect monitor) {
    return monitor.right > monitor.left && monitor.bottom > monitor.top && window.left <= monitor.left &&
           window.top <= monitor.top && window.right >= monitor.right && window.bottom >= monitor.bottom;
}

bool IsFullScreen(const ForegroundFacts& facts) {
    if (facts.notification == NotificationState::RunningD3DFullScreen ||
        facts.notification == NotificationState::PresentationMode)
        return true;
    return !facts.desktopOrShell && !facts.framed && facts.window && facts.monitor &&
           CoversMonitor(*facts.window, *facts.monitor);
}

bool Breakthrough::Press(std::uint64_t now, std::uintptr_t window) {
    if (window != window_) {
        window_ = window;
        count_ = 0;
    }
    // Only the presses within the time up to this one count; a clock that went back
    // leaves none counting.
    const auto stale = [now](std::uint64_t at) { return at > now || now - at > WithinMilliseconds; };
    const auto first = std::find_if_not(earlier_.begin(), earlier_.begin() + count_, stale);
    const auto kept = static_cast<unsigned>(earlier_.begin() + count_ - first);
    std::copy(first, earlier_.begin() + count_, earlier_.begin());
    count_ = kept;
    if (count_ + 1 == Presses) {
        count_ = 0;
        return true;
    }
    earlier_[count_++] = now;
    return false;
}

bool WindowsOwnsShortcut(const Shortcut& shortcut) {
    constexpr std::uint32_t Tab = 0x09, Escape = 0x1B, Space = 0x20, LeftWin = 0x5B, RightWin = 0x5C;
    const std::uint8_t held = shortcut.modifiers;
    if ((held & Modifier::Win) || shortcut.key == LeftWin || shortcut.key == RightWin)
        return true;
    switch (shortcut.key) {
    case Space:
        return held == Modifier::Alt;
    case Tab:
        return (held & Modifier::Alt) != 0;
    case Escape:
        return held == Modifier::Alt || held == (Modifier::Alt | Modifier::Shift) || held == Modifier::Ctrl ||
               held == (Modifier::Ctrl | Modifier::Shift);
    default:
        return false;
    }
}

FullScreenAnswer AnswerPress(bool leaveFullScreenAlone, const Shortcut& shortcut,
                             const ForegroundFacts& facts, Breakthrough& breakthrough, std::uint64_t now,
                             std::uintptr_t window) {
    if (!leaveFullScreenAlone || !IsFullScreen(facts)) {
        breakthrough.Forget();
        return FullScreenAnswer::Fire;
    }
    if (breakthrough.Press(now, window))
        return FullScreenAnswer::Fire;
    return WindowsOwnsShortcut(shortcut) ? FullScreenAnswer::Swallow : FullScreenAnswer::HandOn;
}

bool LeaveFullScreenAloneFromStored(std::optional<std::uint32_t> stored) {
    return !stored || *stored != 0;
}

} // namespace MainUI
