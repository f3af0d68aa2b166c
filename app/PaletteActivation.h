#pragma once
// The palette's activation: finding it, by its window's title or by its process; bringing
// today's palette up through its show event and an older one through the click pair its
// tray icon would get, the foreground brought on a helper thread; asking the shell for
// its address when it cannot be reached or does not run; and a second press of the
// shortcut that hands the foreground back.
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
PaletteSearch FindCommandPalette(std::wstring_view image = TodaysPalette.image, PaletteLook look = PaletteLook::Both);

void SendTrayClick(HWND window);
// Brings window to the foreground on a helper thread and returns at once; a window that
// does not answer, or that is cloaked, is left as it is, and a request the helper could
// not take up within a second is dropped.
void ForceForeground(HWND window);
// Brings the palette up, or with the shortcut while it is in front puts it away; the
// names are today's palette's but in tests.
void OpenCommandPalette(PaletteRequest request = PaletteRequest::TrayClick,
                        const PaletteNames& names = TodaysPalette);
// The helper saw no window of the palette come up after its show event: its address,
// which the running copy takes. On the main thread, told by WM_PALETTE_UNREACHED.
void PaletteUnreached();

// Foreground helpers left behind in a window that kept them, and not ended yet.
int AbandonedForegroundHelpers();
// Ends the foreground helper, waiting a bounded time; at the program's end.
void StopForegroundHelper();

} // namespace MainUI
