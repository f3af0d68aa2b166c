// Reading and printing the shortcut, and what is refused.
#include "Shortcut.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

using namespace MainUI;

namespace {

struct Accepted {
    const char* name;
    std::wstring_view text;
    std::wstring_view printed;
};

constexpr Accepted AcceptedCases[] = {
    {"Default", L"Win+S", L"Win+S"},
    {"LowerCase", L"win+s", L"Win+S"},
    {"WindowsSpeltOut", L"Windows+Space", L"Win+Space"},
    {"BlanksAroundNames", L" Ctrl + Alt + k ", L"Ctrl+Alt+K"},
    {"AnyOrderPrintsInOne", L"Shift+Alt+Ctrl+Win+F12", L"Win+Ctrl+Alt+Shift+F12"},
    {"ControlSpeltOut", L"control+alt+1", L"Ctrl+Alt+1"},
    {"AltSpace", L"ALT+SPACE", L"Alt+Space"},
    {"F24", L"Win+f24", L"Win+F24"},
    {"ShiftWithWindows", L"Win+Shift+Q", L"Win+Shift+Q"},
    {"NamedKeys", L"Ctrl+Alt+PageDown", L"Ctrl+Alt+PageDown"},
    {"Aliases", L"Win+Esc", L"Win+Escape"},
    {"PgUp", L"Win+PgUp", L"Win+PageUp"},
    {"Arrow", L"Ctrl+Win+Left", L"Win+Ctrl+Left"},
    {"Return", L"Alt+Return", L"Alt+Enter"},
    {"Backspace", L"Win+Backspace", L"Win+Backspace"},
    {"Comma", L"Win+Ctrl+comma", L"Win+Ctrl+Comma"},
    {"PlusByName", L"Ctrl+Alt+Plus", L"Ctrl+Alt+Plus"},
    {"Minus", L"Win+Alt+MINUS", L"Win+Alt+Minus"},
    {"PeriodWithMoreThanWindows", L"Win+Shift+Period", L"Win+Shift+Period"},
    {"CtrlAltShiftDeleteIsNotTheSecureChord", L"Ctrl+Alt+Shift+Del", L"Ctrl+Alt+Shift+Delete"},
    {"CopilotKey", L"Copilot", L"Win+Shift+F23"},
    {"CopilotKeyAnyCase", L" copilot ", L"Win+Shift+F23"},
    {"CopilotKeyWrittenOut", L"Shift+Win+F23", L"Win+Shift+F23"},
    {"WindowsKeyAlone", L"Win", L"Win"},
    {"WindowsKeyAloneSpeltOut", L" windows ", L"Win"},
};

TEST(Shortcut, ReadsEveryFormAndPrintsItInOneOrder) {
    for (const Accepted& c : AcceptedCases) {
        const auto parsed = ParseShortcut(c.text);
        ASSERT_TRUE(std::holds_alternative<Shortcut>(parsed)) << c.name;
        const Shortcut shortcut = std::get<Shortcut>(parsed);
        EXPECT_EQ(PrintShortcut(shortcut), c.printed) << c.name;
        const auto again = ParseShortcut(PrintShortcut(shortcut));
        ASSERT_TRUE(std::holds_alternative<Shortcut>(again)) << c.name;
        EXPECT_EQ(std::get<Shortcut>(again), shortcut) << c.name << ": the printed form reads back the same";
        EXPECT_EQ(UnpackShortcut(PackShortcut(shortcut)), shortcut) << c.name;
    }
}

struct Refused {
    const char* name;
    std::wstring_view text;
    unsigned because;          // the reason's text in the string table
    std::wstring_view naming; // what the reason names; empty: nothing
};

constexpr Refused RefusedCases[] = {
    {"NoModifier", L"S", IDS_SHORTCUT_NEEDS_MODIFIER, L""},
    {"ShiftAlone", L"Shift+S", IDS_SHORTCUT_NEEDS_MODIFIER, L""},
    {"UnknownKey", L"Win+Foo", IDS_SHORTCUT_UNKNOWN_KEY, L"Foo"},
    {"UnknownModifier", L"Super+S", IDS_SHORTCUT_UNKNOWN_KEY, L"Super"},
    {"ModifierAsKey", L"Ctrl+Alt", IDS_SHORTCUT_ENDS_IN_MODIFIER, L"Alt"},
    {"ModifierAlone", L"Ctrl", IDS_SHORTCUT_ENDS_IN_MODIFIER, L"Ctrl"},
    {"AltAlone", L"alt", IDS_SHORTCUT_ENDS_IN_MODIFIER, L"alt"},
    {"CopilotIsNoKeyOfAChord", L"Win+Copilot", IDS_SHORTCUT_UNKNOWN_KEY, L"Copilot"},
    {"WindowsAfterWindowsIsNotAlone", L"Win+Windows", IDS_SHORTCUT_ENDS_IN_MODIFIER, L"Windows"},
    {"TwoKeys", L"Win+S+D", IDS_SHORTCUT_KEY_NOT_LAST, L"Win+S+D"},
    {"GivenTwice", L"Ctrl+control+K", IDS_SHORTCUT_TWICE, L"control"},
    {"Empty", L"", IDS_SHORTCUT_EMPTY_PART, L""},
    {"TrailingPlus", L"Win+", IDS_SHORTCUT_EMPTY_PART, L"Win+"},
    {"F0", L"Win+F0", IDS_SHORTCUT_UNKNOWN_KEY, L"F0"},
    {"F25", L"Win+F25", IDS_SHORTCUT_UNKNOWN_KEY, L"F25"},
    {"F01", L"Win+F01", IDS_SHORTCUT_UNKNOWN_KEY, L"F01"},
    {"PunctuationAsACharacter", L"Win+.", IDS_SHORTCUT_UNKNOWN_KEY, L"."},
    {"LayoutBoundPunctuation", L"Win+Semicolon", IDS_SHORTCUT_UNKNOWN_KEY, L"Semicolon"},
    {"SecureAttention", L"ctrl+alt+delete", IDS_SHORTCUT_SYSTEM_KEPT, L"Ctrl+Alt+Delete"},
    {"LockTheComputer", L"Win+L", IDS_SHORTCUT_SYSTEM_KEPT, L"Windows+L"},
};

TEST(Shortcut, RefusesWithTheReason) {
    for (const Refused& c : RefusedCases) {
        const auto parsed = ParseShortcut(c.text);
        ASSERT_TRUE(std::holds_alternative<ShortcutError>(parsed)) << c.name;
        const Tarn::Text::Message& reason = std::get<ShortcutError>(parsed).reason;
        EXPECT_EQ(reason.id, c.because) << c.name;
        const std::vector<std::wstring> naming =
            c.naming.empty() && reason.arguments.size() != 1 ? std::vector<std::wstring>{}
                                                              : std::vector<std::wstring>{std::wstring(c.naming)};
        EXPECT_EQ(reason.arguments, naming) << c.name;
    }
}

TEST(Shortcut, DescribesWindowsInFullAndMasksOnlyWindowsAndAlt) {
    EXPECT_EQ(DescribeShortcut(DefaultShortcut), L"Windows+S");
    EXPECT_EQ(PrintShortcut(DefaultShortcut), L"Win+S");
    EXPECT_TRUE(DefaultShortcut.MasksRelease());
    EXPECT_TRUE(std::get<Shortcut>(ParseShortcut(L"Alt+Space")).MasksRelease());
    EXPECT_FALSE((Shortcut{.modifiers = Modifier::Ctrl | Modifier::Shift, .key = 0x4B}).MasksRelease());
}

TEST(Shortcut, AStoredValueMeansItsShortcutAndAnythingElseWindowsS) {
    const StoredShortcut missing = ShortcutFromStored(std::nullopt);
    EXPECT_EQ(missing.shortcut, DefaultShortcut);
    EXPECT_TRUE(missing.understood);
    const StoredShortcut chosen = ShortcutFromStored(L"Win+R");
    EXPECT_EQ(PrintShortcut(chosen.shortcut), L"Win+R");
    EXPECT_TRUE(chosen.understood);
    EXPECT_EQ(ShortcutFromStored(L"Win").shortcut, WindowsKeyAlone);
    EXPECT_EQ(ShortcutFromStored(L"Win+Shift+F23").shortcut, CopilotKey);
    EXPECT_EQ(ShortcutFromStored(L"Copilot").shortcut, CopilotKey);
    for (const wchar_t* bad : {L"Win+Nonsense", L"", L"S", L"Win+L", L"Winn", L"Copilot+S"}) {
        const StoredShortcut stored = ShortcutFromStored(std::wstring(bad));
        EXPECT_EQ(stored.shortcut, DefaultShortcut);
        EXPECT_FALSE(stored.understood);
    }
}

} // namespace

namespace {

TEST(Shortcut, IsShownWithTheLanguagesModifierNamesAndTheLayoutsKeyName) {
    const ShortcutNames german{.windows = L"Windows", .ctrl = L"Strg", .alt = L"Alt", .shift = L"Umschalt"};
    struct Case {
        const char* name;
        std::wstring_view printed;
        std::wstring_view keyName; // as the keyboard layout gives it; empty: it gives none
        std::wstring_view shown;
    };
    constexpr std::array<Case, 5> cases{{
        {"the default", L"Win+S", L"S", L"Windows+S"},
        {"every modifier, in the one order", L"Shift+Alt+Ctrl+Win+K", L"K", L"Windows+Strg+Alt+Umschalt+K"},
        {"the layout's name for the key", L"Alt+Space", L"Leertaste", L"Alt+Leertaste"},
        {"no name from the layout", L"Ctrl+Alt+PageDown", L"", L"Strg+Alt+PageDown"},
        {"a function key", L"Win+F12", L"F12", L"Windows+F12"},
    }};
    for (const Case& c : cases)
        EXPECT_EQ(ShowShortcut(std::get<Shortcut>(ParseShortcut(c.printed)), german, c.keyName), c.shown) << c.name;
}

TEST(Shortcut, TheCopilotKeyAndTheWindowsKeyAloneAreShownByTheirNames) {
    const ShortcutNames french{.windows = L"Windows",
                               .ctrl = L"Ctrl",
                               .alt = L"Alt",
                               .shift = L"Maj",
                               .copilotKey = L"Touche Copilot",
                               .windowsKeyAlone = L"Touche de logo Windows seule"};
    for (const wchar_t* text : {L"Copilot", L"Win+Shift+F23", L"shift+windows+f23"})
        EXPECT_EQ(ShowShortcut(std::get<Shortcut>(ParseShortcut(text)), french, L"F23"), L"Touche Copilot");
    EXPECT_EQ(ShowShortcut(WindowsKeyAlone, french, L""), L"Touche de logo Windows seule");
    // Windows+F23 without Shift is no Copilot key.
    EXPECT_EQ(ShowShortcut(std::get<Shortcut>(ParseShortcut(L"Win+F23")), french, L"F23"), L"Windows+F23");
    EXPECT_EQ(DescribeShortcut(WindowsKeyAlone), L"Windows");
    EXPECT_EQ(UnpackShortcut(PackShortcut(WindowsKeyAlone)), WindowsKeyAlone);
    EXPECT_EQ(UnpackShortcut(PackShortcut(CopilotKey)), CopilotKey);
    EXPECT_TRUE(WindowsKeyAlone.IsWindowsKeyAlone());
    EXPECT_FALSE(CopilotKey.IsWindowsKeyAlone());
    EXPECT_FALSE(DefaultShortcut.IsWindowsKeyAlone());
}

// Letter and digit keys by their Latin letter or digit whatever the layout calls them;
// keys with words by the layout's word, in the user's language.
TEST(Shortcut, LettersAndDigitsAreNamedInLatinAndWordKeysByTheLayout) {
    struct Case {
        const char* name;
        std::uint32_t vk;
        std::wstring_view layoutName;
        std::wstring_view shown;
    };
    constexpr std::array<Case, 14> cases{{
        {"S on a Russian layout", 'S', L"\u042B", L"S"},
        {"Q on a Russian layout", 'Q', L"\u0419", L"Q"},
        {"R on a Greek layout", 'R', L"\u03A1", L"R"},
        {"K on a Hebrew layout", 'K', L"\u05DC", L"K"},
        {"A on a French layout, where it is Q's place", 'A', L"Q", L"A"},
        {"Z on a German layout", 'Z', L"Z", L"Z"},
        {"a digit on a French layout", '1', L"&", L"1"},
        {"a digit on a Russian layout", '0', L"0", L"0"},
        {"a letter the layout gives no name", 'W', L"", L"W"},
        {"Space in Russian", 0x20, L"\u041F\u0420\u041E\u0411\u0415\u041B", L"\u041F\u0420\u041E\u0411\u0415\u041B"},
        {"Enter in German", 0x0D, L"Eingabe", L"Eingabe"},
        {"an arrow in French", 0x25, L"Gauche", L"Gauche"},
        {"a function key", 0x7B, L"F12", L"F12"},
        {"a word key the layout gives no name", 0x1B, L"", L"Escape"},
    }};
    for (const Case& c : cases)
        EXPECT_EQ(ShownKeyName(c.vk, c.layoutName), c.shown) << c.name;
    const ShortcutNames russian{.windows = L"Windows", .ctrl = L"Ctrl", .alt = L"Alt", .shift = L"Shift"};
    EXPECT_EQ(ShowShortcut(DefaultShortcut, russian, L"\u042B"), L"Windows+S");
}

TEST(Shortcut, AsksForTheNavigationKeysNamesAsExtendedKeys) {
    for (const std::uint32_t vk : {0x21u, 0x22u, 0x23u, 0x24u, 0x25u, 0x26u, 0x27u, 0x28u, 0x2Du, 0x2Eu})
        EXPECT_TRUE(IsExtendedKey(vk)) << vk;
    for (const std::uint32_t vk : {0x20u, 0x0Du, 0x1Bu, 0x08u, 0x09u, 0x53u, 0x30u, 0x70u, 0x2Cu, 0x2Fu})
        EXPECT_FALSE(IsExtendedKey(vk)) << vk;
}

} // namespace
