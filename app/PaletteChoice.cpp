#include "PaletteChoice.h"

#include "Tarn.Text.h"
#include "Tarn.Windows.Paths.Rules.h"

namespace MainUI {

PaletteWay ChoosePaletteWay(PaletteRequest request, const PaletteFindings& found) {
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

bool IsPaletteImage(std::wstring_view imagePath, std::wstring_view paletteImage) {
    const std::wstring_view name = Tarn::Windows::Paths::FileNameOf(imagePath);
    return !name.empty() && Tarn::Text::EqualIgnoringCase(name, paletteImage);
}

} // namespace MainUI
