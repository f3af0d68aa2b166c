#pragma once
// The logon task's state, read and changed on a thread of its own: the Task Scheduler can
// take seconds to answer, at logon most of all, and the tray menu must not wait for it.
// The thread posts each state it learns to a window; the menu shows the last one. It
// runs only while a request waits for its answer. All of these are the main thread's.
#include <windows.h>

#include <string>

namespace MainUI::LogonTaskWorker {

// Posted to the window: wParam holds these bits.
inline constexpr WPARAM StateOn = 1;       // a logon task starts this executable
inline constexpr WPARAM ChangeEnded = 2;   // a change asked for has been carried out or refused
inline constexpr WPARAM Refused = 4;       // this process may not turn it on (StartAtLogon::Refusal)
inline constexpr WPARAM ChangeRefused = 8; // the change was refused: TakeRefusal says why

// Reads the state at once and posts it to window as message, as every later request does.
void Start(HWND window, UINT message);
// Reads the state again.
void Refresh();
// Turns starting at logon on or off, then reads the state; a refusal is reported with
// ChangeRefused, for the window's thread to show. False when the thread could not be started.
bool Change(bool on);
// Why the change reported with ChangeRefused was refused, for the user; empty when it was
// taken already (a report another program forged finds nothing).
std::wstring TakeRefusal();
// Called for each report the window receives: the thread ends after the last one.
void Reported();
// Stops the thread, waiting a bounded time.
void Stop();

} // namespace MainUI::LogonTaskWorker
