#pragma once
// The palette's activation: finding it, by its window's title or by its process; bringing
// today's palette up through its show event and an older one through the click pair its
// tray icon would get, the foreground brought on a helper thread; asking the shell for
// its address when it cannot be reached or does not run; and a second press of the
// shortcut that hands the foreground back to the last other window in front.
//
// The press's own right to the foreground is used inside the keyboard hook: the main
// thread publishes the palette it knows (its process, its show event, its main window) as
// one snapshot, and the hook grants that process the right and sets the event before it
// returns, then holds the press for a bounded hand-off. Without a snapshot, or with one of
// a palette that ended, the press goes the main thread's way alone.
#include "PaletteChoice.h"

#include <windows.h>

#include <string_view>

namespace MainUI {

inline constexpr wchar_t PaletteUri[] = L"x-cmdpal://";

// What today's palette is known by: the file name of its image, and the event it waits
// on and summons itself at (created by the palette, in the session's namespace).
struct PaletteNames {
    std::wstring_view image;
    const wchar_t* showEvent;
};
inline constexpr PaletteNames TodaysPalette{
    L"Microsoft.CmdPal.UI.exe", L"Local\\PowerToysCmdPal-ShowEvent-62336fcd-8611-4023-9b30-091a6af4cc5a"};

// The first top-level window titled "Command Palette", or 0.
HWND GetCommandPaletteAppHWND();

// One look at the desktop: the first titled window, and the first top-level window of a
// process running the palette's image with that process.
struct PaletteSearch {
    HWND titled = nullptr;
    HWND processWindow = nullptr;
    DWORD process = 0;
};
enum class PaletteLook { ByTitle, ByProcess, Both };
PaletteSearch FindCommandPalette(std::wstring_view image = TodaysPalette.image,
                                 PaletteLook look = PaletteLook::Both);

void SendTrayClick(HWND window);
// Brings window to the foreground on a helper thread and returns at once; a window that
// does not answer, or that is cloaked, is left as it is, and a request the helper could
// not take up within a second is dropped.
void ForceForeground(HWND window);
// Brings the palette up, or with the shortcut while it is in front puts it away; the
// names are today's palette's but in tests. Returns what came of it, as the press log
// keeps it (PressLog): Started or NotInstalled is for the caller to tell the user.
PressOutcome OpenCommandPalette(PaletteRequest request = PaletteRequest::TrayClick,
                                const PaletteNames& names = TodaysPalette);
// The helper saw no window of the palette come up after its show event: its address,
// which the running copy takes. On the main thread, told by WM_PALETTE_UNREACHED.
void PaletteUnreached();

// The helper saw the palette's main window come up: the main thread checks that it is
// the palette's and keeps it. On the main thread, told by WM_PALETTE_WINDOW.
void PaletteWindowSeen();
// On the hook's thread, for the key-down that fires the shortcut and before the hook
// returns: grants the published palette the right to the foreground and sets its show
// event, through calls that never wait. Returns the window the press is to be held for,
// or 0 when the press is left to the main thread.
HWND GrantThePress();
// On the hook's thread: holds the press until window is in front, at most the hand-off's
// budget (HandOffBudgetMilliseconds), so the grant outlives the gap to the next input.
void HandOffThePress(HWND window);
// Publishes nothing for the hook; at the program's end.
void WithdrawPressSnapshot();

// Foreground helpers left behind in a window that kept them, and not ended yet.
int AbandonedForegroundHelpers();
// Ends the foreground helper, waiting a bounded time; at the program's end.
void StopForegroundHelper();

} // namespace MainUI
