#pragma once
// The main window as the program's other threads and modules know it: the private
// messages it receives, and its handle once it may receive them. It stands this low, beside
// the settings' watch and the logon task's thread, so that every file that posts to the
// main window can see it, and none of them has to reach up for the tray's.
//
// Its numbers start at WM_USER + 100, the palette request's since the first version, and
// never move: the end-to-end tests post that one by its number, and a number once given
// keeps its meaning. None carries a pointer, at most a small number the main window
// checks. Besides these the window takes the system's own, WM_CLOSE among them, which the
// exit signal's watch posts (ExitSignal). The program's other windows and threads number
// their own messages, each in its own source.
#include <windows.h>

namespace MainUI {

// Posted by the keyboard hook's thread at a press of the shortcut that fires, to ask for
// the palette; carries nothing. 0x0464 because the end-to-end tests post it by that number
// (tests/e2e/harness.py), standing in for a press.
inline constexpr UINT WM_PALETTE_REQUEST = WM_USER + 100;
static_assert(WM_PALETTE_REQUEST == 0x0464, "tests/e2e/harness.py posts it by its number");
// Posted by the shell's opening thread (through MainUI::ReportOpenFailure) when something
// could not be opened; wParam is the target's place in the main window's table of them,
// which it checks.
inline constexpr UINT WM_OPEN_FAILED = WM_USER + 101;
// Posted by the logon task's thread with the state it read; wParam holds
// LogonTaskWorker's bits (StateOn, ChangeEnded, Refused).
inline constexpr UINT WM_LOGON_STATE = WM_USER + 102;
// Posted on the main thread by the settings' watch after a change of the user's settings,
// whoever made it; carries nothing: the window reads them again.
inline constexpr UINT WM_SETTINGS_CHANGED = WM_USER + 103;
// WM_USER + 104 to 108 have never been given.
// Posted by the foreground helper's thread when the palette did not come into sight after
// its show event; carries nothing.
inline constexpr UINT WM_PALETTE_UNREACHED = WM_USER + 109;
// Posted by the foreground helper's thread when a window of the palette came up after its
// show event; carries nothing: the window waits where the main thread checks it.
inline constexpr UINT WM_PALETTE_WINDOW = WM_USER + 110;

// The main window, for the threads that post to it: null until start-up publishes it,
// complete, and again once shutdown withdraws it, before it goes. One atomic value; only
// the main thread publishes and withdraws it, and reading it waits on nothing.
void PublishMainWindow(HWND window);
// Withdraws window when it is the one published; a later one stays.
void WithdrawMainWindow(HWND window);
HWND PublishedMainWindow() noexcept;

} // namespace MainUI
