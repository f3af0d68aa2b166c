#include "RefusedShortcuts.h"

#include "StringIds.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace MainUI {
namespace {

// Which keys a row covers.
enum class Keys : std::uint8_t {
    One,           // the row's key only
    Any,           // every key
    LetterOrDigit, // A to Z, 0 to 9
    Digit,         // 0 to 9
    Arrow,         // Left, Up, Right, Down
};

struct Row {
    std::uint8_t modifiers; // exactly these held
    Keys keys;
    std::uint32_t key; // for Keys::One
    unsigned reason;   // the user's text, with the shortcut for %1
    std::string_view why;
};

using namespace Modifier;
constexpr std::uint32_t Tab = 0x09, Escape = 0x1B, Delete = 0x2E, F4 = 0x73, Period = 0xBE, Comma = 0xBC,
                        Plus = 0xBB, Minus = 0xBD;

// The first row that matches decides, so the system's own chords stand before the wide
// rows for programs' keys that also cover them.
constexpr std::array<Row, 25> Rows{{
    {Ctrl | Alt, Keys::One, Delete, IDS_SHORTCUT_SYSTEM_KEPT,
     "the secure attention sequence; no hook sees it"},
    {Win, Keys::One, 'L', IDS_SHORTCUT_SYSTEM_KEPT, "locks the PC; no hook sees it"},
    {Alt, Keys::One, Tab, IDS_SHORTCUT_SYSTEM_NAVIGATION, "switches windows"},
    {Alt | Shift, Keys::One, Tab, IDS_SHORTCUT_SYSTEM_NAVIGATION, "switches windows backwards"},
    {Alt, Keys::One, Escape, IDS_SHORTCUT_SYSTEM_NAVIGATION, "sends the window in front to the back"},
    {Alt, Keys::One, F4, IDS_SHORTCUT_SYSTEM_NAVIGATION, "closes the window in front"},
    {Ctrl, Keys::One, Escape, IDS_SHORTCUT_SYSTEM_NAVIGATION, "opens Start"},
    {Ctrl | Shift, Keys::One, Escape, IDS_SHORTCUT_SYSTEM_NAVIGATION, "opens Task Manager"},
    {Win, Keys::One, 'D', IDS_SHORTCUT_SYSTEM_NAVIGATION, "shows the desktop"},
    {Win, Keys::One, Tab, IDS_SHORTCUT_SYSTEM_NAVIGATION, "opens Task View"},
    {Win, Keys::One, 'X', IDS_SHORTCUT_SYSTEM_NAVIGATION, "opens the Start button's menu, also for help"},
    {Win, Keys::One, 'E', IDS_SHORTCUT_SYSTEM_NAVIGATION, "opens File Explorer"},
    {Win, Keys::One, 'I', IDS_SHORTCUT_SYSTEM_NAVIGATION, "opens Settings"},
    {Win, Keys::One, 'V', IDS_SHORTCUT_SYSTEM_NAVIGATION, "opens the clipboard history"},
    {Win, Keys::One, Period, IDS_SHORTCUT_SYSTEM_NAVIGATION, "opens the emoji panel"},
    {Win, Keys::One, Comma, IDS_SHORTCUT_SYSTEM_NAVIGATION, "peeks at the desktop"},
    {Win, Keys::One, Plus, IDS_SHORTCUT_SYSTEM_NAVIGATION, "starts Magnifier, or zooms in"},
    {Win, Keys::One, Minus, IDS_SHORTCUT_SYSTEM_NAVIGATION, "zooms Magnifier out"},
    {Win | Shift, Keys::One, 'S', IDS_SHORTCUT_SYSTEM_NAVIGATION, "takes a screenshot"},
    {Win, Keys::Digit, 0, IDS_SHORTCUT_SYSTEM_NAVIGATION, "starts or switches to the taskbar's programs"},
    {Win, Keys::Arrow, 0, IDS_SHORTCUT_SYSTEM_NAVIGATION, "maximises, restores and snaps windows"},
    {Ctrl, Keys::Any, 0, IDS_SHORTCUT_PROGRAMS_OWN, "programs' own: copy, paste, save, a new tab"},
    {Ctrl | Shift, Keys::Any, 0, IDS_SHORTCUT_PROGRAMS_OWN,
     "programs' own: a new folder, a closed tab again"},
    {Alt, Keys::LetterOrDigit, 0, IDS_SHORTCUT_MENU_KEY, "a menu's or a button's access key: Alt+F for File"},
    {Alt | Shift, Keys::LetterOrDigit, 0, IDS_SHORTCUT_MENU_KEY,
     "an access key with Shift held, as menus take it"},
}};
// Not refused: Alt+Space (the window menu, a choice of the menu, taken on purpose), the
// menu's Windows+S, Windows+Space, Windows+R and Windows+Q, and Alt with any key but a
// letter or a digit (no access key is one).

bool Covers(const Row& row, std::uint32_t key) {
    switch (row.keys) {
    case Keys::One:
        return key == row.key;
    case Keys::Any:
        return true;
    case Keys::LetterOrDigit:
        return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
    case Keys::Digit:
        return key >= '0' && key <= '9';
    case Keys::Arrow:
        return key >= 0x25 && key <= 0x28;
    }
    return false;
}

} // namespace

std::optional<Report> RefusalOf(const Shortcut& shortcut) {
    for (const Row& row : Rows)
        if (row.modifiers == shortcut.modifiers && Covers(row, shortcut.key)) {
            return Report{.id = row.reason, .arguments = {shortcut}};
        }
    return std::nullopt;
}

} // namespace MainUI
