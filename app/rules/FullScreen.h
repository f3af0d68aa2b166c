#pragma once
// Whether the shortcut is left to a program in full screen (a game, a film, a slide show),
// and the three quick presses that take it anyway. Pure: the hook's thread gathers what
// it knows of the window in front, and this decides.
#include "Shortcut.h"

#include <array>
#include <cstdint>
#include <optional>

namespace MainUI {

// What SHQueryUserNotificationState reports; the platform's values, checked against its
// headers where the hook asks.
enum class NotificationState : std::uint8_t {
    NotPresent = 1,
    Busy = 2,
    RunningD3DFullScreen = 3,
    PresentationMode = 4,
    AcceptsNotifications = 5,
    QuietTime = 6,
    App = 7,
};

// A rectangle in screen pixels, right and bottom outside it.
struct ScreenRect {
    long left = 0, top = 0, right = 0, bottom = 0;
};

// The window in front, as the hook's thread sees it.
struct ForegroundFacts {
    // The notification state last read while this window was in front; none when not known.
    std::optional<NotificationState> notification;
    std::optional<ScreenRect> window;  // its rectangle; none when it could not be read
    std::optional<ScreenRect> monitor; // its monitor's; none when it is on none
    bool desktopOrShell = false;       // the desktop, the shell's window or the taskbar
    // A caption or a sizing border: a maximised window reaches past its monitor by its
    // border, and covers it whole while the taskbar hides itself, yet it is no full screen.
    bool framed = false;
};

// Whether window covers the whole of monitor.
bool CoversMonitor(ScreenRect window, ScreenRect monitor);

// In full screen: a Direct3D program in exclusive full screen, presentation settings on,
// or a window in front without a frame that covers its whole monitor and is no part of
// the shell (what Windows reports as busy, read directly).
bool IsFullScreen(const ForegroundFacts& facts);

// Three presses of the shortcut within two seconds, while it is left to a program in
// full screen, take it anyway: the third brings up the palette.
class Breakthrough {
public:
    static constexpr unsigned Presses = 3;
    static constexpr std::uint64_t WithinMilliseconds = 2000; // from the first press to the last

    // A press left to the program in full screen, at now (milliseconds of a steady clock)
    // with window in front. True when it is the last of the presses that break through;
    // the count then starts again. Presses in front of another window do not count.
    bool Press(std::uint64_t now, std::uintptr_t window);
    // A press that brought up the palette, or one in front of no full-screen window.
    void Forget() { count_ = 0; }
    // The presses that count now, towards Presses.
    unsigned Counted() const { return count_; }

private:
    std::array<std::uint64_t, Presses - 1> earlier_{}; // the presses that count, oldest first
    unsigned count_ = 0;
    std::uintptr_t window_ = 0;
};

// Whether Windows itself acts on the shortcut once every hook has passed it on, whatever
// program is in front: any with the Windows key (a Windows key as the key too), Alt+Space
// (the window menu), and the switching keys: Alt+Tab and Alt+Esc with or without Shift
// (Ctrl+Alt+Tab too), Ctrl+Esc (Start) and Ctrl+Shift+Esc (Task Manager).
bool WindowsOwnsShortcut(const Shortcut& shortcut);

// What a press of the shortcut does in front of a program that is not on the list of
// those left alone always.
enum class FullScreenAnswer : std::uint8_t {
    Fire,    // the palette comes up
    HandOn,  // the press goes on to the program untouched
    Swallow, // nothing happens: swallowed as a fired press is, and no palette comes up
};

// The rule for one press of the shortcut's key with exactly its modifiers held, in front
// of a program that is not on the list of those left alone always; leaveFullScreenAlone
// is the user's setting. In full screen a press is left alone: handed to the program, or,
// when Windows owns the shortcut, swallowed, since Windows would act on it over the
// program (Search over the game). Either way it counts towards the three that fire.
FullScreenAnswer AnswerPress(bool leaveFullScreenAlone, const Shortcut& shortcut,
                             const ForegroundFacts& facts, Breakthrough& breakthrough, std::uint64_t now,
                             std::uintptr_t window);

// What the stored LeaveFullScreenAlone means: 0 takes the shortcut in full screen too;
// any other number, or no value, leaves it to the program.
bool LeaveFullScreenAloneFromStored(std::optional<std::uint32_t> stored);

} // namespace MainUI
