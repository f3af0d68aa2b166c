#pragma once
// The palette's activation: finding its window, the click pair its tray icon would get,
// bringing it to the foreground on a helper thread, and asking the shell to start it
// when it does not run.
#include <windows.h>

namespace MainUI {

inline constexpr wchar_t PaletteUri[] = L"x-cmdpal://";

HWND GetCommandPaletteAppHWND();
void SendTrayClick(HWND window);
// Brings window to the foreground on a helper thread and returns at once; a window that
// does not answer is left as it is, and a request the helper could not take up within a
// second is dropped.
void ForceForeground(HWND window);
void OpenCommandPalette();

// Foreground helpers left behind in a window that kept them, and not ended yet.
int AbandonedForegroundHelpers();
// Ends the foreground helper, waiting a bounded time; at the program's end.
void StopForegroundHelper();

} // namespace MainUI
