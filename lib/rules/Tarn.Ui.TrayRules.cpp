#include "Tarn.Ui.TrayRules.h"

#include "Tarn.Text.h"

#include <algorithm>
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
    return std::wstring(Text::CutAtCodePoint(text, limit));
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

namespace {

std::uint32_t ReadLittleEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;)
        value = value << 8 | bytes[at + i];
    return value;
}

void WriteLittleEndian(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i, value >>= 8)
        bytes[at + i] = static_cast<std::uint8_t>(value);
}

} // namespace

bool DimIconImage(std::span<std::uint8_t> image) {
    // The header's fields: its size, width, height (colour and mask together), planes,
    // bits per pixel, compression.
    constexpr std::size_t HeaderSize = 40;
    if (image.size() < HeaderSize)
        return false;
    const std::uint32_t headerSize = ReadLittleEndian(image, 0, 4), width = ReadLittleEndian(image, 4, 4),
                        height = ReadLittleEndian(image, 8, 4), bits = ReadLittleEndian(image, 14, 2),
                        compression = ReadLittleEndian(image, 16, 4);
    constexpr std::uint32_t LargestSide = 1024;
    if (headerSize < HeaderSize || bits != 32 || compression != 0 || width == 0 || width > LargestSide ||
        height > 2 * LargestSide)
        return false;
    const std::size_t pixels = static_cast<std::size_t>(width) * (height / 2);
    if (image.size() < headerSize + pixels * 4)
        return false;
    for (std::size_t at = headerSize; at < headerSize + pixels * 4; at += 4)
        WriteLittleEndian(image, at, DimmedPixel(ReadLittleEndian(image, at, 4)));
    // The mark: a square of nine sixteenths of the side, its rows first in the image, as a
    // bitmap's rows run from the bottom; the bars a fifth of it in from each edge.
    const std::size_t rows = height / 2,
                      side = std::min<std::size_t>({width, rows, std::max<std::size_t>(width * 9 / 16, 7)});
    const std::size_t margin = side / 5, bar = (side - 3 * margin) / 2;
    constexpr std::uint32_t Dark = 0xFF202020, Light = 0xFFFFFFFF;
    for (std::size_t y = 0; y < side; ++y)
        for (std::size_t x = width - side; x < width; ++x) {
            const std::size_t inX = x - (width - side);
            const bool inBar = y >= margin && y < side - margin &&
                               ((inX >= margin && inX < margin + bar) ||
                                (inX >= 2 * margin + bar && inX < 2 * margin + 2 * bar));
            WriteLittleEndian(image, headerSize + (y * width + x) * 4, inBar ? Light : Dark);
        }
    return true;
}

} // namespace Tarn::Ui
