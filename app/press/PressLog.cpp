#include "PressLog.h"

#include <windows.h>

namespace MainUI::PressLog {
namespace {

// The ring's times are the system's milliseconds since it started: 40 bits hold them for
// decades. Constant-initialised, so the hook's thread never waits on its construction.
constinit PressHistory Presses{0};

// The main thread's: the palette as the last activation found it, and the press that set
// off the show event last, to be amended when the palette did not come into sight.
PressOutcome Found = PressOutcome::None;
std::uint64_t SummonedPress = PressHistory::NoPress;

} // namespace

void StampPress(PressOutcome outcome, std::uint16_t detail) noexcept {
    Presses.Stamp(outcome, detail, GetTickCount64());
}

void Activated(PaletteRequest request, PressOutcome outcome) {
    Found = outcome;
    if (request != PaletteRequest::Shortcut)
        return;
    const std::uint64_t press = Presses.Stamp(outcome, 0, GetTickCount64());
    if (outcome == PressOutcome::ShowEvent)
        SummonedPress = press;
}

void NotInSight() {
    Found = PressOutcome::NotInSight;
    Presses.Amend(SummonedPress, PressOutcome::ShowEvent, PressOutcome::NotInSight);
}

PressOutcome LastFound() {
    return Found;
}

std::vector<Press> Latest() {
    return Presses.Latest();
}

} // namespace MainUI::PressLog
