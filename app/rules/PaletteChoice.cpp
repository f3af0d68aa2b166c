#include "PaletteChoice.h"

#include "StringIds.h"
#include "Tarn.Text.h"
#include "Tarn.Windows.Paths.Rules.h"

namespace MainUI {

PaletteWay ChoosePaletteWay(PaletteRequest request, const PaletteFindings& found) {
    // The hook's work for the press stands: the palette may be in front by now because of it.
    if (request == PaletteRequest::Shortcut && found.eventSetInPress && found.paletteProcess)
        return PaletteWay::ShownInPress;
    // With nothing to hand the foreground to, the palette stays up: a second press is no
    // reason to summon it again, nor to leave the user with no window in front.
    if (request == PaletteRequest::Shortcut && found.paletteInFront && found.earlierWindow)
        return PaletteWay::PutAway;
    // The event's name is open to any program of the session: it counts only beside a
    // palette that runs.
    if (found.paletteProcess && found.showEvent)
        return PaletteWay::ShowEvent;
    if (found.titledWindow)
        return PaletteWay::TrayClick;
    if (found.paletteProcess)
        return PaletteWay::OpenRunning;
    return PaletteWay::Start;
}

SummonFollowUp AfterShowEvent(bool inSight, bool inFront) {
    if (!inSight)
        return SummonFollowUp::OpenRunning;
    return inFront ? SummonFollowUp::Nothing : SummonFollowUp::BringForward;
}

PressWork ChoosePressWork(const PressFacts& facts) {
    // Missing or stale, the press goes the main thread's way; in front, it is put away there.
    if (!facts.known || !facts.running || facts.windowInFront)
        return {};
    return {.grant = true, .setEvent = facts.showEvent, .handOff = true};
}

bool HandOffEnds(unsigned long long elapsedMilliseconds, bool paletteInFront) {
    return paletteInFront || elapsedMilliseconds >= HandOffBudgetMilliseconds;
}

std::optional<ActivationBalloon> BalloonAfter(PressOutcome outcome) {
    switch (outcome) {
    case PressOutcome::NotInstalled: // the user is told what to install, and what the shortcut will do then
        return ActivationBalloon{IDS_BALLOON_NOT_INSTALLED_TITLE, IDS_BALLOON_NOT_INSTALLED_TEXT, true};
    case PressOutcome::Started: // a start takes seconds: the user is told something happens
        return ActivationBalloon{IDS_BALLOON_STARTING_TITLE, IDS_BALLOON_STARTING_TEXT, false};
    default: // the palette comes up, or goes, before the user's eyes; a running one's address starts nothing
        return std::nullopt;
    }
}

bool IsPaletteImage(std::wstring_view imagePath, std::wstring_view paletteImage) {
    const std::wstring_view name = Tarn::Windows::Paths::FileNameOf(imagePath);
    return !name.empty() && Tarn::Text::EqualIgnoringCase(name, paletteImage);
}

} // namespace MainUI
