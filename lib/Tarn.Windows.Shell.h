#pragma once
// Opens a document, web address or URI the way the user would from the desktop.
//
// The program runs elevated, and whatever it starts itself inherits that. The desktop
// shell runs with the user's own rights, so it is asked to do the opening; only when it
// cannot be reached does the program open the target itself.

namespace Tarn::Windows::Shell {

// COM for the main thread, which is where every opening runs.
void Initialize();
void Finalize();

// Asks the desktop shell to open target. False when the shell cannot be reached or
// refuses any step on the way; what the opening itself does is not reported.
bool OpenThroughDesktop(const wchar_t* target);

using DesktopOpener = bool (*)(const wchar_t* target);

// Opens target through the desktop shell, or directly when that fails.
void Open(const wchar_t* target, DesktopOpener throughDesktop = OpenThroughDesktop);

} // namespace Tarn::Windows::Shell
