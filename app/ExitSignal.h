#pragma once
// The way in for ending Vantle from another session: each running Vantle has a global
// event ("Global\\Vantle.Exit.PID") that only administrators and SYSTEM can open. An
// installer's action runs as SYSTEM, in session 0, where Vantle's window cannot be
// reached; setting the event ends Vantle as Exit does.
#include <windows.h>

#include <string>

namespace ExitSignal {

std::wstring NameFor(DWORD processId);

// Creates this process's event and, while it is set, closes window. Nothing when the name
// is held by an object someone else made.
void Listen(HWND window);
void StopListening();

// Sets the event of processId; false when it has none that is Vantle's own.
bool Signal(DWORD processId);

} // namespace ExitSignal
