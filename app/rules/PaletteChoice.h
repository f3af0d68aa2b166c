#pragma once
// Which way the palette is reached, from what one look at the desktop found. Pure, so
// each case is tested without a palette.
#include "PressHistory.h"

#include <optional>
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
    bool paletteInFront =
        false; // the foreground window is the palette's main window, or the old kind's titled one
    bool earlierWindow = false;   // the last other window in front is still there
    bool eventSetInPress = false; // the hook set the show event while it held the press
};

enum class PaletteWay {
    PutAway,      // hand the foreground back to the earlier window; the palette hides itself
    ShownInPress, // the hook set the show event: only the look for the palette in sight
    ShowEvent,    // today's palette: set its show event, then see it in sight
    TrayClick,    // a palette of the old kind: the click pair its icon would get, and the foreground
    OpenRunning,  // runs but cannot be reached: its address, which the running copy takes
    Start,        // does not run: its address starts it, and the user is told
};

PaletteWay ChoosePaletteWay(PaletteRequest request, const PaletteFindings& found);

// What the wait after setting the show event ends in.
enum class SummonFollowUp { Nothing, BringForward, OpenRunning };

SummonFollowUp AfterShowEvent(bool inSight, bool inFront);

// What the hook's thread knows of the palette at the press that fires, from what the main
// thread published and the calls that never wait.
struct PressFacts {
    bool known = false;         // a palette was published: its process, and its main or titled window
    bool running = false;       // that process has not ended
    bool showEvent = false;     // today's kind, with its show event held open
    bool windowInFront = false; // that window is in front: the press puts it away
};

// What the hook does before it returns: grant the palette the right to the foreground
// the press holds, set its show event, and hold the press for the hand-off.
struct PressWork {
    bool grant = false;
    bool setEvent = false;
    bool handOff = false;
};

PressWork ChoosePressWork(const PressFacts& facts);

// The hand-off keeps the press's right alive until the palette is in front, at most this long.
inline constexpr unsigned long long HandOffBudgetMilliseconds = 50;

bool HandOffEnds(unsigned long long elapsedMilliseconds, bool paletteInFront);

// What the user is told after an activation, in a balloon from the tray icon: its title
// and text in the string table, the text naming the shortcut in force where it says so.
// None for an activation that needs no word.
struct ActivationBalloon {
    unsigned title = 0;
    unsigned text = 0;
    bool namesShortcut = false; // the text's %1 is the shortcut
    friend bool operator==(const ActivationBalloon&, const ActivationBalloon&) = default;
};

std::optional<ActivationBalloon> BalloonAfter(PressOutcome outcome);

// Whether the process image at imagePath is paletteImage ("Microsoft.CmdPal.UI.exe"),
// compared by file name without case.
bool IsPaletteImage(std::wstring_view imagePath, std::wstring_view paletteImage);

} // namespace MainUI
