#include "Tarn.Ui.TrayRules.h"

namespace Tarn::Ui {

TrayAction TrayClickRule::OnReport(std::uint32_t report) {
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
