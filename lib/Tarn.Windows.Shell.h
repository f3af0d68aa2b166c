#pragma once
// Opens a document, web address or URI the way the user would from the desktop.
#include <string_view>

//
// The program runs elevated, and whatever it starts itself inherits that. The desktop
// shell runs with the user's own rights, so it is asked to do the opening; only when it
// cannot be reached does the program open the target itself.

namespace Tarn::Windows::Shell {

// Opens target itself: through the desktop shell, or directly when that fails.
using Opener = void (*)(const wchar_t* target);

// Prepares the opening thread, which starts with the first opening and has COM of its
// own, and stops it; stopping waits a bounded time, so a hung shell cannot hold the
// program's end.
void Initialize(Opener opener = nullptr); // nullptr: Open
void Finalize();

// Hands target to the opening thread and returns at once: the shell may be slow, or hung.
// One opening runs at a time, and requests for a target that arrive while it is being
// opened are served by that opening. Before Initialize, or when the thread cannot start,
// opens target on this thread.
void OpenInBackground(std::wstring_view target);

// Asks the desktop shell to open target; the calling thread needs COM. False when the shell cannot be reached or
// refuses any step on the way; what the opening itself does is not reported.
bool OpenThroughDesktop(const wchar_t* target);

using DesktopOpener = bool (*)(const wchar_t* target);

// Opens target through the desktop shell, or directly when that fails.
void Open(const wchar_t* target, DesktopOpener throughDesktop = OpenThroughDesktop);

} // namespace Tarn::Windows::Shell
