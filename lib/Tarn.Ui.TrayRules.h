#pragma once
// The tray icon's platform-free rules: what a shell report on the icon means, and when
// a balloon title or text has to be handed to the shell.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Tarn::Ui {

// Mouse reports the shell delivers in lParam; TrayIcon.cpp checks them against the headers.
namespace TrayReports {
inline constexpr std::uint32_t LeftButtonDown = 0x0201;
inline constexpr std::uint32_t LeftButtonUp = 0x0202;
inline constexpr std::uint32_t LeftButtonDoubleClick = 0x0203;
inline constexpr std::uint32_t RightButtonUp = 0x0205;
} // namespace TrayReports

// Longest texts the shell's icon record holds, terminator excluded.
inline constexpr std::size_t TipLimit = 127;
inline constexpr std::size_t BalloonTitleLimit = 63;
inline constexpr std::size_t BalloonTextLimit = 255;

enum class TrayAction { None, Click, DoubleClick, PopupMenu };

// A click is a left press followed by a left release; a double-click report is not a press.
class TrayClickRule {
public:
    TrayAction OnReport(std::uint32_t report);

private:
    bool pressed_ = false;
};

std::wstring CutTo(std::wstring_view text, std::size_t limit);

// One pixel of an icon's 32-bit image (0xAARRGGBB, alpha not premultiplied) in the dimmed
// form that says the program is paused: grey, at two fifths of its opacity.
std::uint32_t DimmedPixel(std::uint32_t argb);

// When the shell refuses the icon (at logon it may not be ready yet, and may never say
// when it is), adding is tried again: every second for the first minute of refusals,
// then every ten seconds.
inline constexpr std::uint32_t FirstRetryMilliseconds = 1000;
inline constexpr std::uint32_t LaterRetryMilliseconds = 10000;
inline constexpr std::uint64_t FrequentRetriesMilliseconds = 60000;
std::uint32_t RetryDelay(std::uint64_t sinceFirstRefusal);

// Holds one balloon text; Change returns what to hand to the shell, or nothing when the
// text is the one already held.
class BalloonField {
public:
    explicit BalloonField(std::size_t limit) : limit_(limit) {}
    std::optional<std::wstring> Change(std::wstring_view value);
    const std::wstring& Value() const { return value_; }

private:
    std::size_t limit_;
    std::wstring value_;
};

} // namespace Tarn::Ui
