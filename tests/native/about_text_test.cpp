// The About box's text: each outcome's words, the ages, the whole text in English, and in
// every language the longest text Vantle can show within what the box holds.
#include "AboutText.h"
#include "StringTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

using namespace MainUI;

namespace {

// The texts of the language last loaded, by their numbers, as the program's table
// lookup gives them.
std::map<unsigned, std::wstring> Loaded;

std::wstring LoadedText(unsigned id) {
    const auto found = Loaded.find(id);
    return found == Loaded.end() ? std::wstring() : found->second;
}

TextOf TextsOf(const std::string& file) {
    const StringTable::Language language = StringTable::Read(file);
    Loaded.clear();
    for (const auto& [name, id] : StringTable::Ids())
        if (const auto found = language.texts.find(name); found != language.texts.end())
            Loaded[static_cast<unsigned>(id)] = std::wstring(found->second.begin(), found->second.end());
    return &LoadedText;
}

std::string Narrow(const std::wstring& text) {
    return StringTable::Encode(std::u32string(text.begin(), text.end()));
}

const ProgramList Ignored{L"mstsc.exe", L"notepad.exe"};

TEST(AboutText, SaysWhatCameOfEachPress) {
    const TextOf english = TextsOf("en-US.rc");
    struct Case {
        Press press;
        const wchar_t* text;
    };
    const std::vector<Case> cases{
        {{0, PressOutcome::ShowEvent, 0}, L"brought up through its show event"},
        {{0, PressOutcome::Clicked, 0}, L"clicked"},
        {{0, PressOutcome::Started, 0}, L"started"},
        {{0, PressOutcome::PutAway, 0}, L"put away"},
        {{0, PressOutcome::OpenedRunning, 0}, L"reached through its address"},
        {{0, PressOutcome::IgnoredProgram, ProgramNameTag(L"C:\\Windows\\NOTEPAD.EXE")},
         L"left to notepad.exe, on the ignored list"},
        {{0, PressOutcome::IgnoredProgram, ProgramNameTag(L"vmconnect.exe")},
         L"left to a program on the ignored list"},
        {{0, PressOutcome::FullScreen, 1}, L"left to a program in full screen (1 of 3)"},
        {{0, PressOutcome::FullScreen, 2}, L"left to a program in full screen (2 of 3)"},
        {{0, PressOutcome::NotInstalled, 0}, L"nothing installed handles x-cmdpal"},
        {{0, PressOutcome::NotInSight, 0}, L"the palette did not come into sight"},
        {{0, PressOutcome::None, 0}, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Narrow(PressOutcomeText(c.press, Ignored, english)), Narrow(c.text))
            << static_cast<int>(c.press.outcome);
}

TEST(AboutText, TellsAnAgeInItsLargestWholeUnit) {
    const TextOf english = TextsOf("en-US.rc");
    const std::vector<std::pair<std::uint64_t, const wchar_t*>> cases{
        {0, L"0 s"},           {999, L"0 s"},          {59'999, L"59 s"},
        {60'000, L"1 min"},    {3'599'999, L"59 min"}, {3'600'000, L"1 h"},
        {86'399'999, L"23 h"}, {86'400'000, L"1 d"},   {400 * 86'400'000ull, L"400 d"},
    };
    for (const auto& [milliseconds, text] : cases)
        EXPECT_EQ(Narrow(AgeText(milliseconds, english)), Narrow(text)) << milliseconds;
}

AboutFacts SomeFacts() {
    AboutFacts facts;
    facts.version = L"1.0.0.0";
    facts.commit = L"5ca7835";
    facts.compiler = L"GCC 12";
    facts.shortcut = L"Windows+S";
    facts.source = ShortcutSource::CommandLine;
    facts.paused = true;
    facts.leaveFullScreenAlone = false;
    facts.hookInstalled = true;
    facts.hookPutBack = 2;
    facts.paletteLastFound = PressOutcome::ShowEvent;
    facts.now = 100'000;
    facts.presses = {{97'000, PressOutcome::IgnoredProgram, ProgramNameTag(L"notepad.exe")},
                     {30'000, PressOutcome::ShowEvent, 0}};
    facts.ignoredPrograms = &Ignored;
    return facts;
}

TEST(AboutText, PutsTogetherTheWholeTextInEnglish) {
    EXPECT_EQ(Narrow(ComposeAbout(SomeFacts(), TextsOf("en-US.rc"))),
              "Vantle 1.0.0.0 (commit 5ca7835, GCC 12, 64-bit)\n"
              "Shortcut: Windows+S (command line)\n"
              "Paused: yes\n"
              "Full screen: taken too\n"
              "Keyboard hook: installed, put back 2 times by the watchdog\n"
              "Command Palette as last found: today's kind, by its process, show event\n"
              "\n"
              "Last presses:\n"
              "  3 s ago: left to notepad.exe, on the ignored list\n"
              "  1 min ago: brought up through its show event");
}

TEST(AboutText, SaysEachSourceStateAndPaletteFindingInItsOwnWords) {
    const TextOf english = TextsOf("en-US.rc");
    std::set<std::string> texts;
    AboutFacts facts = SomeFacts();
    facts.presses.clear();
    for (const ShortcutSource source : {ShortcutSource::Default, ShortcutSource::Menu,
                                        ShortcutSource::CommandLine, ShortcutSource::Settings})
        for (const bool flag : {false, true})
            for (std::size_t outcome = 0; outcome < PressOutcomeCount; ++outcome) {
                facts.source = source;
                facts.paused = facts.leaveFullScreenAlone = facts.hookInstalled = flag;
                facts.paletteLastFound = static_cast<PressOutcome>(outcome);
                texts.insert(Narrow(ComposeAbout(facts, english)));
            }
    // Left to a program, the palette was not looked for, as before any press (three alike);
    // a show event it never answered ends in its address (two alike).
    EXPECT_EQ(texts.size(), 4u * 2u * (PressOutcomeCount - 3));
    facts = SomeFacts();
    facts.presses.clear();
    facts.paletteLastFound = PressOutcome::None;
    const std::string none = Narrow(ComposeAbout(facts, english));
    EXPECT_NE(none.find("Command Palette as last found: not looked for yet\n\nNo press since the start."),
              std::string::npos)
        << none;
}

class AboutInEveryLanguage : public testing::TestWithParam<std::string> {};

TEST_P(AboutInEveryLanguage, TheLongestTextStaysWithinTheBox) {
    const TextOf text = TextsOf(GetParam());
    // The longest of every part: the longest shortcut shown, the longest name a list
    // holds (a file name of Windows' limit is long, but lists hold programs' names), the
    // largest numbers.
    AboutFacts facts = SomeFacts();
    facts.version = L"65535.65535.65535.0";
    facts.commit = L"0123456789ab-dirty";
    facts.compiler = L"Clang 19.1.7 (mingw-w64)";
    facts.shortcut = L"Windows+Ctrl+Alt+Shift+" + std::wstring(24, L'W');
    facts.hookPutBack = 4'000'000'000u;
    facts.now = 1'000 * 86'400'000ull;
    const std::wstring longName(40, L'n');
    const ProgramList longList{longName};
    facts.ignoredPrograms = &longList;
    std::vector<unsigned> worst;
    for (std::size_t outcome = 1; outcome < PressOutcomeCount; ++outcome)
        for (const ShortcutSource source : {ShortcutSource::Default, ShortcutSource::Menu,
                                            ShortcutSource::CommandLine, ShortcutSource::Settings})
            for (const bool flag : {false, true}) {
                facts.source = source;
                facts.paused = facts.leaveFullScreenAlone = facts.hookInstalled = flag;
                facts.paletteLastFound = static_cast<PressOutcome>(outcome);
                facts.presses.assign(PressHistory::Kept,
                                     {0, static_cast<PressOutcome>(outcome), ProgramNameTag(longName)});
                if (facts.presses[0].outcome == PressOutcome::FullScreen)
                    for (Press& press : facts.presses)
                        press.detail = 2;
                const std::wstring about = ComposeAbout(facts, text);
                std::wistringstream lines(about);
                std::size_t count = 0;
                for (std::wstring line; std::getline(lines, line); ++count) {
                    EXPECT_FALSE(line.find(L'%') != std::wstring::npos) << Narrow(line);
                    EXPECT_LE(StringTable::Utf16Units(std::u32string(line.begin(), line.end())),
                              MostAboutLineUnits)
                        << Narrow(line);
                }
                EXPECT_LE(count, MostAboutLines) << Narrow(about);
            }
}

TEST_P(AboutInEveryLanguage, EachOutcomeHasWordsOfItsOwn) {
    const TextOf text = TextsOf(GetParam());
    std::set<std::wstring> said;
    for (std::size_t outcome = 1; outcome < PressOutcomeCount; ++outcome) {
        const std::wstring words = PressOutcomeText(
            {0, static_cast<PressOutcome>(outcome), ProgramNameTag(L"notepad.exe")}, Ignored, text);
        EXPECT_FALSE(words.empty()) << outcome;
        EXPECT_TRUE(said.insert(words).second) << Narrow(words);
    }
    EXPECT_NE(
        PressOutcomeText({0, PressOutcome::IgnoredProgram, ProgramNameTag(L"notepad.exe")}, Ignored, text)
            .find(L"notepad.exe"),
        std::wstring::npos);
}

INSTANTIATE_TEST_SUITE_P(AboutText, AboutInEveryLanguage,
                         testing::Values("en-US.rc", "de.rc", "fr.rc", "es.rc", "it.rc", "pt-BR.rc", "nl.rc",
                                         "pl.rc", "ru.rc", "tr.rc", "ja.rc", "ko.rc", "zh-CN.rc", "zh-TW.rc"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.substr(0, info.param.find('.'));
                             std::ranges::replace(name, '-', '_');
                             return name;
                         });

} // namespace
