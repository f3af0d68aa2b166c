#pragma once
// Opens a document, web address or URI the way the user would from the desktop.
//
// The program runs elevated, and whatever it started itself would inherit that. So the
// desktop shell, which runs with the user's own rights, is asked to do every opening, and
// nothing is ever opened with the program's own rights: while the shell cannot be reached,
// the request waits and is asked again (Tarn.Windows.Shell.Rules), and when it still
// cannot be opened the program is told.
#include "Tarn.Windows.Shell.Rules.h"

#include <string>
#include <string_view>

namespace Tarn::Windows::Shell {

// Asks the desktop to open target; true when the desktop was reached.
using Opener = bool (*)(const wchar_t* target);
// Told that target could not be opened: on the opening thread, or on the caller's when
// the opening thread could not take the request.
using FailureReport = void (*)(const std::wstring& target);

// Prepares the opening thread, which starts with the first opening and has COM of its
// own, and stops it; stopping waits a bounded time, so a hung shell cannot hold the
// program's end. What the thread uses is handed to it when it starts.
void Initialize(Opener opener = nullptr, FailureReport report = nullptr); // nullptr: OpenThroughDesktop
void Finalize();

// Hands target to the opening thread and returns at once: the shell may be slow, or hung.
// One opening runs at a time, and requests for a target that arrive while it is being
// opened are served by that opening.
void OpenInBackground(std::wstring_view target);

// The desktop shell has come back (the taskbar was created): waiting targets are asked
// for now.
void DesktopIsBack();

// Whether anything on this PC opens addresses of scheme ("x-cmdpal", no colon) for this
// user: a program registered with a command for it, or a packaged app. Reads the
// associations only; asks no other program.
bool HasHandler(const wchar_t* scheme);

// Asks the desktop shell to open target; the calling thread needs COM. False when the
// shell cannot be reached or refuses any step on the way; what the opening itself does is
// not reported.
bool OpenThroughDesktop(const wchar_t* target);

} // namespace Tarn::Windows::Shell
