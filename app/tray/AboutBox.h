#pragma once
// "About Vantle": a message box in the user's language that says what Vantle is, what it
// is doing, and what came of the last presses of the shortcut. The presses are stamped
// where their outcome is known, each with one line: from the hook's thread (left to a
// program) without waiting, and from the main thread (what the activation did).
#include "AboutText.h"
#include "PaletteChoice.h"
#include "PressHistory.h"

#include <windows.h>

#include <cstdint>

namespace MainUI::About {

// A press left to the program in front. From any thread; never waits.
void StampPress(PressOutcome outcome, std::uint16_t detail = 0) noexcept;
// What an activation did, on the main thread: the palette as last found, and a press of
// the shortcut's when it was one that asked.
void Activated(PaletteRequest request, PressOutcome outcome);
// The palette set off through its show event did not come into sight: the press that
// set it off says so. On the main thread.
void NotInSight();

// Shows the box with the state the main window passes, owned by owner, until it is
// closed or the program ends (a quit message ends its loop). Exit, --exit and a settings
// change are served meanwhile, by its loop.
void Show(HWND owner, AboutFacts facts);

} // namespace MainUI::About
