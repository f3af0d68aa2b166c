#pragma once
// Which way the palette is reached, from what one look at the desktop found. Pure, so
// each case is tested without a palette.
#include <string_view>

namespace MainUI {

// Who asks for the palette: the shortcut toggles it, a click on Vantle's icon only brings
// it up.
enum class PaletteRequest { Shortcut, TrayClick };

// What a look at the desktop found.
struct PaletteFindings {
    bool paletteProcess = false; // a top-level window of a process running the palette's image
    bool showEvent = false;      // the palette's show event opened; looked for only with a palette process
    bool titledWindow = false;   // a top-level window titled "Command Palette"
    bool paletteInFront = false; // the foreground window is one of the palette's
    bool earlierWindow = false;  // the window in front when the shortcut last brought it up is still there
};

enum class PaletteWay {
    PutAway,     // hand the foreground back to the earlier window; the palette hides itself
    ShowEvent,   // today's palette: set its show event, then see it in sight
    TrayClick,   // a palette of the old kind: the click pair its icon would get, and the foreground
    OpenRunning, // runs but cannot be reached: its address, which the running copy takes
    Start,       // does not run: its address starts it, and the user is told
};

PaletteWay ChoosePaletteWay(PaletteRequest request, const PaletteFindings& found);

// What the wait after setting the show event ends in.
enum class SummonFollowUp { Nothing, BringForward, OpenRunning };

SummonFollowUp AfterShowEvent(bool inSight, bool inFront);

// Whether the process image at imagePath is paletteImage ("Microsoft.CmdPal.UI.exe"),
// compared by file name without case.
bool IsPaletteImage(std::wstring_view imagePath, std::wstring_view paletteImage);

} // namespace MainUI
