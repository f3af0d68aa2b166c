#include "Tarn.Ui.TrayRules.h"

#include <utility>

namespace Tarn::Ui {

TrayAction TrayClickRule::OnReport(std::uint32_t report, std::uint64_t now,
                                   std::uint32_t repeatMilliseconds) {
    if (!version4_)
        return OnClassicReport(report);
    switch (report) {
    case TrayReports::Select:
    case TrayReports::KeySelect:
        if (lastSelect_ && now - *lastSelect_ < repeatMilliseconds)
            return TrayAction::None;
        lastSelect_ = now;
        return TrayAction::Click;
    case TrayReports::LeftButtonDoubleClick:
        return TrayAction::DoubleClick;
    case TrayReports::RightButtonUp:
        rightReleased_ = true;
        return TrayAction::None;
    case TrayReports::ContextMenu:
        return std::exchange(rightReleased_, false) ? TrayAction::PopupMenu : TrayAction::KeyboardPopupMenu;
    default:
        return TrayAction::None; // the button reports come before the select or the menu
    }
}

TrayAction TrayClickRule::OnClassicReport(std::uint32_t report) {
    switch (report) {
    case TrayReports::LeftButtonDown:
        pressed_ = true;
        return TrayAction::None;
    case TrayReports::LeftButtonUp:
        if (!pressed_)
            return TrayAction::None;
        pressed_ = false;
        return TrayAction::Click;
    case TrayReports::LeftButtonDoubleClick:
        return TrayAction::DoubleClick;
    case TrayReports::RightButtonUp:
        return TrayAction::PopupMenu;
    default:
        return TrayAction::None;
    }
}

std::wstring CutTo(std::wstring_view text, std::size_t limit) {
    return std::wstring(text.substr(0, limit));
}

std::optional<std::wstring> BalloonField::Change(std::wstring_view value) {
    if (value == value_)
        return std::nullopt;
    value_ = value;
    return CutTo(value_, limit_);
}

std::uint32_t RetryDelay(std::uint64_t sinceFirstRefusal) {
    return sinceFirstRefusal < FrequentRetriesMilliseconds ? FirstRetryMilliseconds : LaterRetryMilliseconds;
}

} // namespace Tarn::Ui

namespace Tarn::Ui {

std::uint32_t DimmedPixel(std::uint32_t argb) {
    const std::uint32_t alpha = argb >> 24, red = (argb >> 16) & 0xFF, green = (argb >> 8) & 0xFF,
                        blue = argb & 0xFF;
    // The eye's weights for the three colours, in hundredths.
    const std::uint32_t grey = (red * 30 + green * 59 + blue * 11 + 50) / 100;
    return ((alpha * 2 + 2) / 5) << 24 | grey << 16 | grey << 8 | grey;
}

} // namespace Tarn::Ui
