#pragma once
// The tray icon's platform-free rules: what a shell report on the icon means, and when
// a balloon title or text has to be handed to the shell.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Tarn::Ui {

// Reports the shell delivers about the icon (in lParam, or its low word with the shell's
// version 4); TrayIcon.cpp checks them against the headers.
namespace TrayReports {
inline constexpr std::uint32_t LeftButtonDown = 0x0201;
inline constexpr std::uint32_t LeftButtonUp = 0x0202;
inline constexpr std::uint32_t LeftButtonDoubleClick = 0x0203;
inline constexpr std::uint32_t RightButtonUp = 0x0205;
// Version 4 only: the icon chosen with the mouse or from the keyboard (Enter, Space, or
// Windows+B and the arrow keys), and its menu asked for with either.
inline constexpr std::uint32_t Select = 0x0400;
inline constexpr std::uint32_t KeySelect = 0x0401;
inline constexpr std::uint32_t ContextMenu = 0x007B;
} // namespace TrayReports

// Longest texts the shell's icon record holds, terminator excluded.
inline constexpr std::size_t TipLimit = 127;
inline constexpr std::size_t BalloonTitleLimit = 63;
inline constexpr std::size_t BalloonTextLimit = 255;

// KeyboardPopupMenu: the menu was asked for from the keyboard, so the focus goes back to
// the notification area when it is dismissed.
enum class TrayAction { None, Click, DoubleClick, PopupMenu, KeyboardPopupMenu };

// What the shell's reports mean. With the classic protocol a click is a left press
// followed by a left release (a double-click report is not a press) and the menu comes
// with the right release. With version 4 the shell says it itself: a select is a click,
// and the context-menu report, which follows a right release or comes from the keyboard,
// is the menu. One press of Enter makes two key selects, and a double click may make a
// second select: a select within the double-click time of the last one is the same.
class TrayClickRule {
public:
    void SetVersion4(bool version4) { version4_ = version4; }
    bool Version4() const { return version4_; }

    // now: milliseconds of a steady clock; repeatMilliseconds: the double-click time.
    TrayAction OnReport(std::uint32_t report, std::uint64_t now = 0, std::uint32_t repeatMilliseconds = 500);

private:
    TrayAction OnClassicReport(std::uint32_t report);

    bool version4_ = false;
    bool pressed_ = false;
    bool rightReleased_ = false;              // version 4: the next context menu comes from the mouse
    std::optional<std::uint64_t> lastSelect_; // version 4: when the last select was taken
};

// text cut to at most limit UTF-16 units, never inside a surrogate pair.
std::wstring CutTo(std::wstring_view text, std::size_t limit);

// One pixel of an icon's 32-bit image (0xAARRGGBB, alpha not premultiplied) in the dimmed
// form that says the program is paused: grey, at two fifths of its opacity.
std::uint32_t DimmedPixel(std::uint32_t argb);

// Dims, in place, an icon image as an icon resource stores it: a 32-bit bitmap header,
// the colour rows, then the mask; and puts a pause mark, two light bars on a dark square,
// in its lower right corner, so that paused reads apart from running at every size, 16
// pixels too. False, with nothing changed, for any other image (a
// PNG frame, fewer bits, or data too short for what its header says).
bool DimIconImage(std::span<std::uint8_t> image);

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
