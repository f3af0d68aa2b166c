#pragma once
// The shell's notification state (SHQueryUserNotificationState), read on a thread of its
// own: the shell may be slow to answer, and the keyboard hook's thread must never wait
// for it. The thread reads it again whenever another window comes to the front, a moment
// later (a game takes exclusive full screen after it has come to the front), and when the
// hook asks after a press it left to a program in full screen. The hook takes the last
// answer, for the window that was in front when it was read. The same thread follows
// which windows come to the front, for the palette's second press to go back to.
#include "FullScreen.h"

#include <windows.h>

#include <optional>

namespace MainUI::NotificationWatch {

// Starts the thread; waits a bounded time. Without it, no state is known.
void Start();
// Ends the thread; waits a bounded time.
void Stop();

// The state last read while window was in front; none when the last reading was for
// another window, or there is none. Waits on nothing.
std::optional<NotificationState> KnownFor(HWND window);

// Asks the thread to read the state again. Waits on nothing.
void Refresh();

// The last two windows that came to the front since the thread started, newest first,
// the desktop and this program's own windows left out; 0 where there was none. Waits on
// nothing.
struct Fronts {
    HWND newest = nullptr;
    HWND previous = nullptr;
};
Fronts LastFronts();

} // namespace MainUI::NotificationWatch
