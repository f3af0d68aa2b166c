// The shortcuts Vantle will not take: each row of the refusals' table by a case, the
// reason the user is given, and the neighbours each row must leave alone.
#include "RefusedShortcuts.h"
#include "Shortcut.h"

#include <gtest/gtest.h>

#include <string_view>
#include <variant>

using namespace MainUI;

namespace {

struct Case {
    const char* name;
    std::wstring_view text;
    unsigned because; // the reason's text; 0: taken
};

constexpr Case Cases[] = {
    // The system keeps these before any hook.
    {"SecureAttention", L"Ctrl+Alt+Delete", IDS_SHORTCUT_SYSTEM_KEPT},
    {"Lock", L"Win+L", IDS_SHORTCUT_SYSTEM_KEPT},
    // Windows' own navigation.
    {"SwitchWindows", L"Alt+Tab", IDS_SHORTCUT_SYSTEM_NAVIGATION},
    {"SwitchWindowsBackwards", L"Alt+Shift+Tab", IDS_SHORTCUT_SYSTEM_NAVIGATION},
    {"WindowToTheBack", L"Alt+Esc", IDS_SHORTCUT_SYSTEM_NAVIGATION},
    {"CloseWindow", L"Alt+F4", IDS_SHORTCUT_SYSTEM_NAVIGATION},
    {"Start", L"Ctrl+Esc", IDS_SHORTCUT_SYSTEM_NAVIGATION},
    {"TaskManager", L"Ctrl+Shift+Esc", IDS_SHORTCUT_SYSTEM_NAVIGATION},
    {"Desktop", L"Win+D", IDS_SHORTCUT_SYSTEM_NAVIGATION},
    {"TaskView", L"Win+Tab", IDS_SHORTCUT_SYSTEM_NAVIGATION},
    {"StartButtonMenu", L"Win+X", IDS_SHORTCUT_SYSTEM_NAVIGATION},
    {"FileExplorer", L"Win+E", IDS_SHORTCUT_SYSTEM_NAVIGATION},
    {"Settings", L"Win+I", IDS_SHORTCUT_SYSTEM_NAVIGATION},
    {"ClipboardHistory", L"Win+V", IDS_SHORTCUT_SYSTEM_NAVIGATION},
    {"EmojiPanel", L"Win+Period", IDS_SHORTCUT_SYSTEM_NAVIGATION},
    {"EmojiPanelAnyCase", L"windows+PERIOD", IDS_SHORTCUT_SYSTEM_NAVIGATION},
    {"PeekAtTheDesktop", L"Win+Comma", IDS_SHORTCUT_SYSTEM_NAVIGATION},
    {"MagnifierZoomIn", L"Win+Plus", IDS_SHORTCUT_SYSTEM_NAVIGATION},
    {"MagnifierZoomOut", L"Win+Minus", IDS_SHORTCUT_SYSTEM_NAVIGATION},
    {"Screenshot", L"Win+Shift+S", IDS_SHORTCUT_SYSTEM_NAVIGATION},
    {"TaskbarFirst", L"Win+1", IDS_SHORTCUT_SYSTEM_NAVIGATION},
    {"TaskbarTenth", L"Win+0", IDS_SHORTCUT_SYSTEM_NAVIGATION},
    {"Maximise", L"Win+Up", IDS_SHORTCUT_SYSTEM_NAVIGATION},
    {"SnapLeft", L"Win+Left", IDS_SHORTCUT_SYSTEM_NAVIGATION},
    {"SnapRight", L"Win+Right", IDS_SHORTCUT_SYSTEM_NAVIGATION},
    {"Minimise", L"Win+Down", IDS_SHORTCUT_SYSTEM_NAVIGATION},
    // Programs' own.
    {"Copy", L"Ctrl+C", IDS_SHORTCUT_PROGRAMS_OWN},
    {"Paste", L"ctrl+v", IDS_SHORTCUT_PROGRAMS_OWN},
    {"CtrlDigit", L"Ctrl+1", IDS_SHORTCUT_PROGRAMS_OWN},
    {"CtrlFunctionKey", L"Ctrl+F4", IDS_SHORTCUT_PROGRAMS_OWN},
    {"CtrlSpace", L"Ctrl+Space", IDS_SHORTCUT_PROGRAMS_OWN},
    {"CtrlBackspace", L"Ctrl+Backspace", IDS_SHORTCUT_PROGRAMS_OWN},
    {"CtrlShift", L"Ctrl+Shift+K", IDS_SHORTCUT_PROGRAMS_OWN},
    {"CtrlShiftDigit", L"Control+Shift+1", IDS_SHORTCUT_PROGRAMS_OWN},
    {"MenuLetter", L"Alt+F", IDS_SHORTCUT_MENU_KEY},
    {"MenuDigit", L"Alt+3", IDS_SHORTCUT_MENU_KEY},
    {"MenuLetterShifted", L"Alt+Shift+Q", IDS_SHORTCUT_MENU_KEY},
    // Taken: the menu's five, and the neighbours of each refused row.
    {"MenuWindowsS", L"Win+S", 0},
    {"MenuWindowsSpace", L"Win+Space", 0},
    {"MenuWindowsR", L"Win+R", 0},
    {"MenuWindowsQ", L"Win+Q", 0},
    {"MenuAltSpace", L"Alt+Space", 0},
    {"AltWithAKeyNoMenuUses", L"Alt+F12", 0},
    {"AltShiftSpace", L"Alt+Shift+Space", 0},
    {"AltEnter", L"Alt+Enter", 0},
    {"CtrlAlt", L"Ctrl+Alt+K", 0},
    {"CtrlAltShiftDelete", L"Ctrl+Alt+Shift+Delete", 0},
    {"CtrlWin", L"Win+Ctrl+K", 0},
    {"CtrlWinDigit", L"Win+Ctrl+1", 0},
    {"WinShiftArrow", L"Win+Shift+Left", 0},
    {"WinAltDigit", L"Win+Alt+1", 0},
    {"WinCtrlD", L"Win+Ctrl+D", 0},
    {"WinShiftL", L"Win+Shift+L", 0},
    {"WinEscape", L"Win+Esc", 0},
    {"WinK", L"Win+K", 0},
    {"WinF", L"Win+F", 0},
    {"WinFunctionKey", L"Win+F12", 0},
    {"WinShiftF23", L"Win+Shift+F23", 0},
    {"WinShiftR", L"Win+Shift+R", 0},
    {"WinComma", L"Win+Ctrl+Comma", 0},
    {"WinShiftComma", L"Win+Shift+Comma", 0},
    {"WinAltPlus", L"Win+Alt+Plus", 0},
    {"WinCtrlMinus", L"Win+Ctrl+Minus", 0},
    {"CtrlAltPlus", L"Ctrl+Alt+Plus", 0},
    {"AltShiftTabIsNotAltTab", L"Alt+Ctrl+Tab", 0},
    {"CtrlAltEscape", L"Ctrl+Alt+Esc", 0},
};

TEST(RefusedShortcuts, RefuseEachRowWithItsReasonAndTakeTheRest) {
    for (const Case& c : Cases) {
        const auto parsed = ParseShortcut(c.text);
        if (c.because == 0) {
            EXPECT_TRUE(std::holds_alternative<Shortcut>(parsed)) << c.name << " must be taken";
            continue;
        }
        const ShortcutError* error = std::get_if<ShortcutError>(&parsed);
        ASSERT_NE(error, nullptr) << c.name << " must be refused";
        EXPECT_EQ(error->reason.id, c.because) << c.name;
        ASSERT_EQ(error->reason.arguments.size(), 1u) << c.name << ": the reason names the shortcut";
        EXPECT_TRUE(std::holds_alternative<Shortcut>(error->reason.arguments[0]))
            << c.name << ": as its value, for the user's language";
    }
}

TEST(RefusedShortcuts, AStoredRefusedShortcutIsNotUnderstood) {
    for (const wchar_t* stored : {L"Alt+F4", L"Ctrl+C", L"Win+D", L"Alt+F"}) {
        const StoredShortcut meant = ShortcutFromStored(std::wstring(stored));
        EXPECT_FALSE(meant.understood) << stored;
        EXPECT_EQ(meant.shortcut, DefaultShortcut) << stored;
    }
}

// The refusal names the shortcut read, not the text written: it is shown in the user's
// language where the reason is put into words.
TEST(RefusedShortcuts, TheRefusalNamesTheShortcutAsItsValue) {
    constexpr Shortcut screenshot{.modifiers = Modifier::Win | Modifier::Shift, .key = 'S'};
    const auto parsed = ParseShortcut(L"win+shift+s");
    const ShortcutError* error = std::get_if<ShortcutError>(&parsed);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->reason, (Report{.id = IDS_SHORTCUT_SYSTEM_NAVIGATION, .arguments = {screenshot}}));
    EXPECT_EQ(RefusalOf(screenshot), error->reason);
    EXPECT_EQ(RefusalOf(DefaultShortcut), std::nullopt);
}

} // namespace
