// The string table as the resource loader hands it out: the language follows the thread's
// preferred UI languages, with English for a language Vantle does not have; English is the
// program's texts exactly as they were before the table.
#include "CommandLine.h"
#include "MainUI.h"
#include "Texts.h"
#include "UserSettings.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <variant>
#include <vector>

namespace {

bool UnderWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// The thread's preferred UI languages for one test, and back to none after it.
class PreferredLanguages : public testing::Test {
protected:
    void TearDown() override { SetThreadPreferredUILanguages(MUI_LANGUAGE_NAME, nullptr, nullptr); }

    static void Prefer(const wchar_t* languages) {
        ULONG count = 0;
        ASSERT_TRUE(SetThreadPreferredUILanguages(MUI_LANGUAGE_NAME, languages, &count));
    }
};

// The usage text in English, whole: the forms for users, then those for installers.
const std::wstring_view UsageInEnglish =
    L"Without options, Vantle runs in the notification area. Each option below does its one job, then Vantle "
    L"ends.\n"
    L"--shortcut KEYS|default: bring up the Command Palette with KEYS, such as Windows+R, or with Windows+S "
    L"again.\n"
    L"--ignored-programs NAMES|default|none: the programs in front of which the shortcut is left alone, such "
    L"as \"mstsc.exe;vmconnect.exe\", the built-in list, or none.\n"
    L"--full-screen leave-alone|take: leave the shortcut to a program in full screen (three quick presses "
    L"still take it), or take it there too.\n"
    L"--start-at-logon on|off: start Vantle when you sign in, or no longer.\n"
    L"--exit: end the Vantle that runs from this file.\n"
    L"--help: show this text.\n"
    L"--quiet: show no message. Exit codes: 0 done, 1 refused or nothing done, 2 bad argument.\n"
    L"\n"
    L"These options are for installers:\n"
    L"--user SID: with --start-at-logon or --start-from-logon-task, for that user.\n"
    L"--all-users: with --start-at-logon off, every user's task; with --start-from-logon-task, every user "
    L"signed in.\n"
    L"--start-from-logon-task: start Vantle now through the logon task, when it starts this file.";

struct Expected {
    UINT id;
    const wchar_t* english;
    const wchar_t* german;
};
// Captions, tip and balloons, and one text with placeholders.
constexpr std::array<Expected, 12> Captions{{
    {IDS_MENU_SUPPORT, L"&Support", L"&Support"},
    {IDS_MENU_WEBSITE, L"Visit &website", L"&Website besuchen"},
    {IDS_MENU_START_AT_LOGON, L"Start at &logon", L"Bei Anme&ldung starten"},
    {IDS_MENU_SHORTCUT, L"S&hortcut", L"&Tastenkombination"},
    {IDS_MENU_PAUSE, L"&Pause", L"&Aussetzen"},
    {IDS_MENU_EXIT, L"E&xit", L"&Beenden"},
    {IDS_TIP_PAUSED, L"Vantle (paused)", L"Vantle (ausgesetzt)"},
    {IDS_BALLOON_NOT_INSTALLED_TITLE, L"Command Palette is not installed",
     L"Die Befehlspalette ist nicht installiert"},
    {IDS_BALLOON_STARTING_TITLE, L"Starting Command Palette...", L"Befehlspalette wird gestartet..."},
    {IDS_BALLOON_STARTING_TEXT,
     L"We could not find Command Palette running. We're attempting to start it now.",
     L"Die Befehlspalette wird nicht ausgeführt. Sie wird jetzt gestartet."},
    {IDS_KEY_CTRL, L"Ctrl", L"Strg"},
    {IDS_KEY_SHIFT, L"Shift", L"Umschalt"},
}};

// Wine 8 picks the language of a program's resources from the user's UI language alone
// (LANG when the prefix starts): it takes the thread's preferred UI languages but does not
// look at them (measured). There the texts stay the user's language whatever is preferred.
bool UserLanguageIsGerman() {
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_GERMAN;
}

// Set by the run that starts the tests with the user's language German (CMakeLists.txt):
// there, under Wine, the German texts are a must, not a skip.
bool GermanIsTheUsersLanguage() {
    wchar_t value[8]{};
    return GetEnvironmentVariableW(L"VANTLE_USER_LANGUAGE", value, 8) == 2 && std::wstring(value) == L"de";
}

TEST_F(PreferredLanguages, GermanFirstGivesTheGermanCaptionsAndBalloons) {
    Prefer(L"de-DE\0");
    if (GermanIsTheUsersLanguage()) {
        ASSERT_TRUE(UserLanguageIsGerman()) << "LANG=de_DE.UTF-8 did not make the user's language German";
    }
    const bool german = !UnderWine() || UserLanguageIsGerman();
    for (const Expected& text : Captions)
        EXPECT_EQ(Texts::Get(text.id), german ? text.german : text.english) << text.id;
    EXPECT_EQ(
        Texts::Format(IDS_BALLOON_NOT_INSTALLED_TEXT, {L"Windows+S"}),
        german
            ? L"Vantle hat die Befehlspalette auf diesem PC nicht gefunden. Sie gehört zu Microsoft "
              L"PowerToys, "
              L"aus dem Microsoft Store oder über winget. Installieren Sie sie, und drücken Sie dann erneut "
              L"Windows+S."
            : L"Vantle could not find the Command Palette on this PC. It comes with Microsoft PowerToys, "
              L"from the "
              L"Microsoft Store or winget. Install it, then press Windows+S again.");
}

TEST_F(PreferredLanguages, ALanguageVantleLacksFallsBackToEnglish) {
    if (UnderWine() && PRIMARYLANGID(GetUserDefaultUILanguage()) != LANG_ENGLISH)
        GTEST_SKIP() << "under Wine the user's language decides, and it is not English here";
    Prefer(L"sv-SE\0fi-FI\0");
    for (const Expected& text : Captions)
        EXPECT_EQ(Texts::Get(text.id), text.english) << text.id;
}

TEST_F(PreferredLanguages, EnglishIsTheTextsAsTheyWere) {
    if (UnderWine() && PRIMARYLANGID(GetUserDefaultUILanguage()) != LANG_ENGLISH)
        GTEST_SKIP() << "under Wine the user's language decides, and it is not English here";
    Prefer(L"en-US\0");
    EXPECT_EQ(Texts::Usage(), UsageInEnglish);
    EXPECT_EQ(Texts::Get(IDS_APP_NAME), L"Vantle");
    // What the command line's pure reading decides, in words.
    const std::vector<std::wstring> unknown{L"--frobnicate"}, kept{L"--shortcut", L"ctrl+alt+delete"};
    EXPECT_EQ(Texts::Format(CommandLine::Parse(unknown).error), L"Unknown argument \"--frobnicate\".");
    EXPECT_EQ(Texts::Format(CommandLine::Parse(kept).error),
              L"Ctrl+Alt+Delete is handled by Windows before any program sees it.");
    const std::vector<std::wstring> closing{L"--shortcut", L"Alt+F4"};
    EXPECT_EQ(
        Texts::Format(CommandLine::Parse(closing).error),
        L"Alt+F4 is one of Windows' own shortcuts for moving between windows, Start and the desktop: Vantle "
        L"would take it from Windows.");
    EXPECT_EQ(Texts::Format(IDS_SHORTCUT_NOT_UNDERSTOOD, {L"Win+Q+", Texts::ShowShortcut({})}),
              L"The shortcut \"Win+Q+\" in Vantle's settings was not understood, so Windows+S brings up the "
              L"Command "
              L"Palette.");
}

TEST_F(PreferredLanguages, ShortcutsShowTheLanguagesModifiersAndTheLayoutsKeyNames) {
    if (UnderWine() && PRIMARYLANGID(GetUserDefaultUILanguage()) != LANG_ENGLISH)
        GTEST_SKIP() << "under Wine the user's language decides, and it is not English here";
    Prefer(L"en-US\0");
    EXPECT_EQ(Texts::ShowShortcut({}), L"Windows+S");
    EXPECT_EQ(Texts::ShowShortcut(
                  {.modifiers = MainUI::Modifier::Ctrl | MainUI::Modifier::Alt | MainUI::Modifier::Shift,
                   .key = 'K'}),
              L"Ctrl+Alt+Shift+K");
    // Windows' US layout names the key "Space" and the extended Page Up "Page Up"; Wine's X11
    // driver gives the X keysym's name (measured: "space", "Prior").
    EXPECT_EQ(Texts::ShowShortcut({.modifiers = MainUI::Modifier::Alt, .key = VK_SPACE}),
              UnderWine() ? L"Alt+space" : L"Alt+Space");
    EXPECT_EQ(Texts::ShowShortcut({.modifiers = MainUI::Modifier::Win, .key = VK_PRIOR}),
              UnderWine() ? L"Windows+Prior" : L"Windows+Page Up");
    // The two keys named alone, by their names; the Copilot key also when written out.
    EXPECT_EQ(Texts::ShowShortcut(MainUI::CopilotKey), L"Copilot key");
    EXPECT_EQ(Texts::ShowShortcut(MainUI::ShortcutFromStored(L"Win+Shift+F23").shortcut), L"Copilot key");
    EXPECT_EQ(Texts::ShowShortcut(MainUI::WindowsKeyAlone), L"Windows key alone");
    EXPECT_EQ(
        Texts::TellShortcutChosen(MainUI::WindowsKeyAlone),
        L"Windows key alone now brings up the Command Palette. Start stays reachable with Ctrl+Esc and by "
        L"clicking it.");
    EXPECT_EQ(Texts::TellShortcutChosen(MainUI::CopilotKey),
              L"Copilot key now brings up the Command Palette.");
}

TEST_F(PreferredLanguages, GermanShortcutsTakeGermanModifierNames) {
    Prefer(L"de-DE\0");
    if (UnderWine() && !UserLanguageIsGerman() && !GermanIsTheUsersLanguage())
        GTEST_SKIP() << "under Wine only the user's language can make the texts German";
    EXPECT_EQ(Texts::ShowShortcut(
                  {.modifiers = MainUI::Modifier::Win | MainUI::Modifier::Ctrl | MainUI::Modifier::Shift,
                   .key = 'K'}),
              L"Windows+Strg+Umschalt+K");
    EXPECT_EQ(Texts::ShowShortcut(MainUI::CopilotKey), L"Copilot-Taste");
    EXPECT_EQ(Texts::ShowShortcut(MainUI::WindowsKeyAlone), L"Windows-Logo-Taste allein");
}

// A shortcut the user gave is named in German wherever Vantle speaks of it, as the default
// is: the confirmation, the refusal of the command line, and the word about a stored one.
TEST_F(PreferredLanguages, GermanReportsNameTheUsersShortcutInGerman) {
    Prefer(L"de-DE\0");
    if (UnderWine() && !UserLanguageIsGerman() && !GermanIsTheUsersLanguage())
        GTEST_SKIP() << "under Wine only the user's language can make the texts German";
    const std::vector<std::wstring> chosen{L"--shortcut", L"win+ctrl+k"};
    const CommandLine::Request request = CommandLine::Parse(chosen);
    ASSERT_TRUE(request.shortcut);
    EXPECT_EQ(Texts::TellShortcutChosen(*request.shortcut),
              L"Windows+Strg+K öffnet jetzt die Befehlspalette.");
    const std::vector<std::wstring> programs{L"--shortcut", L"ctrl+shift+k"};
    EXPECT_EQ(
        Texts::Format(CommandLine::Parse(programs).error),
        L"Strg+Umschalt+K ist eine Tastenkombination der Programme selbst, etwa für Kopieren, Einfügen oder "
        L"Speichern: Vantle nähme sie jedem Programm weg. Nehmen Sie Windows oder Alt hinzu.");
    EXPECT_EQ(
        Texts::Format(MainUI::ShortcutFromStored(L"Ctrl+Shift+K").told),
        L"Die Tastenkombination „Strg+Umschalt+K“ in den Einstellungen von Vantle wurde nicht verstanden. "
        L"Daher öffnet Windows+S die Befehlspalette.");
    EXPECT_EQ(Texts::Format(MainUI::ShortcutFromStored(L"Strg+K").told),
              L"Die Tastenkombination „Strg+K“ in den Einstellungen von Vantle wurde nicht verstanden. Daher "
              L"öffnet "
              L"Windows+S die Befehlspalette.")
        << "a value that does not read is named as it stands";
}

TEST_F(PreferredLanguages, GermanMenuTipAndShortcutsOfTheMainWindow) {
    Prefer(L"de-DE\0");
    if (UnderWine() && !UserLanguageIsGerman() && !GermanIsTheUsersLanguage())
        GTEST_SKIP() << "under Wine only the user's language can make the texts German";
    MainUI::TMainForm form;
    HMENU menu = form.PopupMenu1.Handle();
    const std::array<const wchar_t*, 9> captions{L"Befehlspalette ö&ffnen",
                                                 L"&Support",
                                                 L"&Website besuchen",
                                                 L"Bei Anme&ldung starten",
                                                 L"&Tastenkombination",
                                                 L"&Aussetzen",
                                                 L"",
                                                 L"&Info über Vantle",
                                                 L"&Beenden"};
    for (UINT i = 0; i < captions.size(); ++i) {
        wchar_t text[64]{};
        GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
        EXPECT_STREQ(text, captions[i]) << i;
    }
    form.ShortcutChoiceClick(
        {.modifiers = MainUI::Modifier::Ctrl | MainUI::Modifier::Alt | MainUI::Modifier::Shift, .key = 'K'});
    form.PopupMenu1.OnPopup();
    EXPECT_EQ(form.ShortcutOther.Caption, L"&8 Strg+Alt+Umschalt+K")
        << "a shortcut set another way, as shown";
    UserSettings::RemoveShortcut(); // this test's prefix keeps no setting of it
    EXPECT_EQ(form.Tray.Hint(), L"Vantle");
    form.Pause1Click();
    EXPECT_EQ(form.Tray.Hint(), L"Vantle (ausgesetzt)");
}

} // namespace
