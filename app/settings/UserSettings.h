#pragma once
// The user's settings, in HKCU\Software\Tarn\Vantle: the one place that reads, writes and
// watches them: the shortcut (value "Shortcut", its printed form) and the programs in
// front of which it is left alone (value "IgnoredPrograms", a multi-string of file names),
// and whether it is left to a program in full screen (value "LeaveFullScreenAlone", a DWORD).
#include "IgnoredPrograms.h"
#include "Shortcut.h"

#include <windows.h>

#include <optional>
#include <string>

namespace UserSettings {

// The stored value, and the shortcut it means (see MainUI::ShortcutFromStored).
MainUI::StoredShortcut ReadShortcut();

// Stores the shortcut in its printed form, or removes the value so Windows+S applies.
// Win32 error codes.
LSTATUS WriteShortcut(const MainUI::Shortcut& shortcut);
LSTATUS RemoveShortcut();

// The programs the shortcut is left alone for: the built-in list while there is no value.
MainUI::ProgramList ReadIgnoredPrograms();
// Stores the list (empty: no program), or removes the value so the built-in list applies.
LSTATUS WriteIgnoredPrograms(const MainUI::ProgramList& list);
LSTATUS RemoveIgnoredPrograms();

// Whether the shortcut is left to a program in full screen: yes while there is no value.
bool ReadLeaveFullScreenAlone();
// Stores 1 (left to the program) or 0 (taken in full screen too).
LSTATUS WriteLeaveFullScreenAlone(bool leave);

// Watches the settings through the application, from any message loop of the main thread
// (a menu's or a message box's too), and posts message to window after each change,
// whoever made it.
void Watch(HWND window, UINT message);
void StopWatching();

} // namespace UserSettings
