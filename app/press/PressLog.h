#pragma once
// What came of the last presses of the shortcut, and of the last activation, for the About
// box. The presses are stamped where their outcome is known, each with one line: from the
// hook's thread (left to a program) without waiting, and from the main thread (what the
// activation did).
#include "PaletteChoice.h"
#include "PressHistory.h"

#include <cstdint>
#include <vector>

namespace MainUI::PressLog {

// A press left to the program in front. From any thread; never waits.
void StampPress(PressOutcome outcome, std::uint16_t detail = 0) noexcept;
// What an activation did, on the main thread: the palette as last found, and a press of
// the shortcut's when it was one that asked.
void Activated(PaletteRequest request, PressOutcome outcome);
// The palette set off through its show event did not come into sight: the press that
// set it off says so. On the main thread.
void NotInSight();

// What the box shows, on the main thread: the palette as the last activation found it,
// and the presses kept, newest first.
PressOutcome LastFound();
std::vector<Press> Latest();

} // namespace MainUI::PressLog
