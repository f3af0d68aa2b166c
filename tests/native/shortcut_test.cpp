// Reading and printing the shortcut, and what is refused.
#include "Shortcut.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

using namespace MainUI;

namespace {

// The value a text reads as; a test that expects one fails here when it does not.
Shortcut Read(std::wstring_view text) {
    const auto parsed = ParseShortcut(text);
    const Shortcut* shortcut = std::get_if<Shortcut>(&parsed);
    EXPECT_NE(shortcut, nullptr) << std::string(text.begin(), text.end()) << " was refused";
    return shortcut ? *shortcut : Shortcut{.modifiers = 0, .key = 0};
}

struct Accepted {
    const char* name;
    std::wstring_view text;
    Shortcut value;           // what it reads as
    std::wstring_view stored; // the printed form the registry keeps
};

using namespace Modifier;
constexpr std::uint8_t WinCtrlAltShift = Win | Ctrl | Alt | Shift;

constexpr Accepted AcceptedCases[] = {
    {"Default", L"Win+S", {.modifiers = Win, .key = 'S'}, L"Win+S"},
    {"LowerCase", L"win+s", {.modifiers = Win, .key = 'S'}, L"Win+S"},
    {"WindowsSpeltOut", L"Windows+Space", {.modifiers = Win, .key = 0x20}, L"Win+Space"},
    {"BlanksAroundNames", L" Ctrl + Alt + k ", {.modifiers = Ctrl | Alt, .key = 'K'}, L"Ctrl+Alt+K"},
    {"AnyOrderPrintsInOne",
     L"Shift+Alt+Ctrl+Win+F12",
     {.modifiers = WinCtrlAltShift, .key = 0x7B},
     L"Win+Ctrl+Alt+Shift+F12"},
    {"ControlSpeltOut", L"control+alt+1", {.modifiers = Ctrl | Alt, .key = '1'}, L"Ctrl+Alt+1"},
    {"AltSpace", L"ALT+SPACE", {.modifiers = Alt, .key = 0x20}, L"Alt+Space"},
    {"F24", L"Win+f24", {.modifiers = Win, .key = 0x87}, L"Win+F24"},
    {"ShiftWithWindows", L"Win+Shift+Q", {.modifiers = Win | Shift, .key = 'Q'}, L"Win+Shift+Q"},
    {"NamedKeys", L"Ctrl+Alt+PageDown", {.modifiers = Ctrl | Alt, .key = 0x22}, L"Ctrl+Alt+PageDown"},
    {"Aliases", L"Win+Esc", {.modifiers = Win, .key = 0x1B}, L"Win+Escape"},
    {"PgUp", L"Win+PgUp", {.modifiers = Win, .key = 0x21}, L"Win+PageUp"},
    {"Arrow", L"Ctrl+Win+Left", {.modifiers = Win | Ctrl, .key = 0x25}, L"Win+Ctrl+Left"},
    {"Return", L"Alt+Return", {.modifiers = Alt, .key = 0x0D}, L"Alt+Enter"},
    {"Backspace", L"Win+Backspace", {.modifiers = Win, .key = 0x08}, L"Win+Backspace"},
    {"Comma", L"Win+Ctrl+comma", {.modifiers = Win | Ctrl, .key = 0xBC}, L"Win+Ctrl+Comma"},
    {"PlusByName", L"Ctrl+Alt+Plus", {.modifiers = Ctrl | Alt, .key = 0xBB}, L"Ctrl+Alt+Plus"},
    {"Minus", L"Win+Alt+MINUS", {.modifiers = Win | Alt, .key = 0xBD}, L"Win+Alt+Minus"},
    {"PeriodWithMoreThanWindows",
     L"Win+Shift+Period",
     {.modifiers = Win | Shift, .key = 0xBE},
     L"Win+Shift+Period"},
    {"CtrlAltShiftDeleteIsNotTheSecureChord",
     L"Ctrl+Alt+Shift+Del",
     {.modifiers = Ctrl | Alt | Shift, .key = 0x2E},
     L"Ctrl+Alt+Shift+Delete"},
    {"CopilotKey", L"Copilot", CopilotKey, L"Win+Shift+F23"},
    {"CopilotKeyAnyCase", L" copilot ", CopilotKey, L"Win+Shift+F23"},
    {"CopilotKeyWrittenOut", L"Shift+Win+F23", CopilotKey, L"Win+Shift+F23"},
    {"WindowsKeyAlone", L"Win", WindowsKeyAlone, L"Win"},
    {"WindowsKeyAloneSpeltOut", L" windows ", WindowsKeyAlone, L"Win"},
};

// Text in, value, the stored text, and the same value back: from the command line to the
// registry and out of it again, and across to the hook's thread.
TEST(Shortcut, ReadsEveryFormIntoItsValueAndStoresItInOnePrintedForm) {
    for (const Accepted& c : AcceptedCases) {
        const auto parsed = ParseShortcut(c.text);
        const Shortcut* shortcut = std::get_if<Shortcut>(&parsed);
        ASSERT_NE(shortcut, nullptr) << c.name;
        EXPECT_EQ(*shortcut, c.value) << c.name;
        EXPECT_EQ(PrintShortcut(*shortcut), c.stored) << c.name;
        const StoredShortcut back = ShortcutFromStored(PrintShortcut(*shortcut));
        EXPECT_TRUE(back.understood) << c.name;
        EXPECT_EQ(back.shortcut, c.value) << c.name << ": the stored form reads back the same";
        EXPECT_EQ(back.text, std::optional<std::wstring>(c.stored)) << c.name;
        EXPECT_EQ(ShortcutFromStored(std::wstring(c.text)).shortcut, c.value)
            << c.name << ": as written by hand";
        EXPECT_EQ(UnpackShortcut(PackShortcut(*shortcut)), c.value) << c.name;
    }
}

struct Refused {
    const char* name;
    std::wstring_view text;
    unsigned because; // the reason's text in the string table
    // What the reason names: the words as written, or a refused shortcut
    // as its value, to be shown in the user's language.
    std::variant<std::monostate, std::wstring_view, Shortcut> naming; // monostate: nothing
};

constexpr Refused RefusedCases[] = {
    {"NoModifier", L"S", IDS_SHORTCUT_NEEDS_MODIFIER, {}},
    {"ShiftAlone", L"Shift+S", IDS_SHORTCUT_NEEDS_MODIFIER, {}},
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
    {"SecureAttention", L"ctrl+alt+delete", IDS_SHORTCUT_SYSTEM_KEPT,
     Shortcut{.modifiers = Ctrl | Alt, .key = 0x2E}},
    {"LockTheComputer", L"Win+L", IDS_SHORTCUT_SYSTEM_KEPT, Shortcut{.modifiers = Win, .key = 'L'}},
};

TEST(Shortcut, RefusesWithTheReason) {
    for (const Refused& c : RefusedCases) {
        const auto parsed = ParseShortcut(c.text);
        const ShortcutError* error = std::get_if<ShortcutError>(&parsed);
        ASSERT_NE(error, nullptr) << c.name;
        EXPECT_EQ(error->reason.id, c.because) << c.name;
        Report::Arguments naming;
        if (const auto* words = std::get_if<std::wstring_view>(&c.naming))
            naming.emplace_back(std::wstring(*words));
        else if (const auto* shortcut = std::get_if<Shortcut>(&c.naming))
            naming.emplace_back(*shortcut);
        EXPECT_EQ(error->reason.arguments, naming) << c.name;
    }
}

TEST(Shortcut, MasksOnlyWindowsAndAlt) {
    EXPECT_EQ(PrintShortcut(DefaultShortcut), L"Win+S");
    EXPECT_TRUE(DefaultShortcut.MasksRelease());
    EXPECT_TRUE((Shortcut{.modifiers = Modifier::Alt, .key = 0x20}).MasksRelease());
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
        EXPECT_EQ(stored.text, std::optional<std::wstring>(bad)) << "kept as stored, to tell a change";
    }
}

// The word about a stored value that is not understood names a shortcut Vantle refuses as
// its value, for the user's language; what does not read as a shortcut, as it stands.
TEST(Shortcut, AStoredValueNotUnderstoodIsNamedAsTheShortcutItReadsAsOrAsItStands) {
    struct Case {
        const char* name;
        std::wstring_view stored;
        std::variant<std::wstring, Shortcut> named;
    };
    const Case cases[] = {
        {"a shortcut of programs", L"Ctrl+Shift+K", Shortcut{.modifiers = Ctrl | Shift, .key = 'K'}},
        {"written by hand", L" shift + CTRL + k", Shortcut{.modifiers = Ctrl | Shift, .key = 'K'}},
        {"one Windows keeps", L"Win+L", Shortcut{.modifiers = Win, .key = 'L'}},
        {"no key", L"Win+Nonsense", std::wstring(L"Win+Nonsense")},
        {"no modifier", L"S", std::wstring(L"S")},
        {"empty", L"", std::wstring()},
    };
    for (const Case& c : cases) {
        const StoredShortcut stored = ShortcutFromStored(std::wstring(c.stored));
        EXPECT_FALSE(stored.understood) << c.name;
        EXPECT_EQ(stored.told,
                  (Report{.id = IDS_SHORTCUT_NOT_UNDERSTOOD, .arguments = {c.named, DefaultShortcut}}))
            << c.name;
    }
    EXPECT_TRUE(ShortcutFromStored(L"Win+R").told.empty()) << "nothing to tell";
    EXPECT_TRUE(ShortcutFromStored(std::nullopt).told.empty()) << "nothing to tell";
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
        EXPECT_EQ(ShowShortcut(Read(c.printed), german, c.keyName), c.shown) << c.name;
}

TEST(Shortcut, TheCopilotKeyAndTheWindowsKeyAloneAreShownByTheirNames) {
    const ShortcutNames french{.windows = L"Windows",
                               .ctrl = L"Ctrl",
                               .alt = L"Alt",
                               .shift = L"Maj",
                               .copilotKey = L"Touche Copilot",
                               .windowsKeyAlone = L"Touche de logo Windows seule"};
    for (const wchar_t* text : {L"Copilot", L"Win+Shift+F23", L"shift+windows+f23"})
        EXPECT_EQ(ShowShortcut(Read(text), french, L"F23"), L"Touche Copilot");
    EXPECT_EQ(ShowShortcut(WindowsKeyAlone, french, L""), L"Touche de logo Windows seule");
    // Windows+F23 without Shift is no Copilot key.
    EXPECT_EQ(ShowShortcut(Read(L"Win+F23"), french, L"F23"), L"Windows+F23");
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
        {"Space in Russian", 0x20, L"\u041F\u0420\u041E\u0411\u0415\u041B",
         L"\u041F\u0420\u041E\u0411\u0415\u041B"},
        {"Enter in German", 0x0D, L"Eingabe", L"Eingabe"},
        {"an arrow in French", 0x25, L"Gauche", L"Gauche"},
        {"a function key", 0x7B, L"F12", L"F12"},
        {"a word key the layout gives no name", 0x1B, L"", L"Escape"},
    }};
    for (const Case& c : cases)
        EXPECT_EQ(ShownKeyName(c.vk, c.layoutName), c.shown) << c.name;
    EXPECT_FALSE(ShownByLayoutName(DefaultShortcut));
    EXPECT_FALSE(ShownByLayoutName({.modifiers = Modifier::Ctrl | Modifier::Alt, .key = '7'}));
    EXPECT_FALSE(ShownByLayoutName(WindowsKeyAlone));
    EXPECT_TRUE(ShownByLayoutName({.modifiers = Modifier::Alt, .key = 0x20}));
    EXPECT_TRUE(ShownByLayoutName(CopilotKey));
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
