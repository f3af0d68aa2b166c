// The string table over every language: each text is there, with the same placeholders as
// the English one; each menu's access keys are unique; the shell's limits hold with the
// longest realistic substitution.
#include "StringTable.h"

#include "IgnoredPrograms.h"
#include "MenuCaptions.h"
#include "Usage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <filesystem>
#include <set>

namespace {

using namespace StringTable;

const std::vector<std::string> Languages = {"en-US.rc", "de.rc", "fr.rc",    "es.rc",   "it.rc",
                                            "pt-BR.rc", "nl.rc", "pl.rc",    "ru.rc",   "tr.rc",
                                            "ja.rc",    "ko.rc", "zh-CN.rc", "zh-TW.rc"};

std::u32string U32(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

std::set<std::u32string> Placeholders(const std::u32string& text) {
    std::set<std::u32string> found;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == U'%' && text[i + 1] >= U'1' && text[i + 1] <= U'9')
            found.insert(text.substr(i, 2));
    return found;
}

std::u32string Substituted(std::u32string text, const std::vector<std::u32string>& arguments) {
    for (std::size_t n = 0; n < arguments.size(); ++n) {
        const std::u32string placeholder = U"%" + std::u32string(1, static_cast<char32_t>(U'1' + n));
        for (std::size_t at = text.find(placeholder); at != std::u32string::npos; at = text.find(placeholder))
            text.replace(at, 2, arguments[n]);
    }
    return text;
}

// The key of a caption: the character after its one "&", compared as Windows compares
// them, without letter case.
std::optional<wint_t> AccessKey(const std::u32string& caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i)
        if (caption[i] == U'&')
            return caption[i + 1] == U'&' ? std::nullopt
                                          : std::optional<wint_t>(std::towupper(caption[i + 1]));
    return std::nullopt;
}

std::size_t Ampersands(const std::u32string& caption) {
    return static_cast<std::size_t>(std::ranges::count(caption, U'&'));
}

class EveryLanguage : public testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { std::setlocale(LC_CTYPE, "C.UTF-8"); } // towupper beyond ASCII

    const std::map<std::string, int> ids_ = Ids();
    const Language english_ = Read("en-US.rc");
    const Language language_ = Read(GetParam());

    const std::u32string& Text(const char* name) {
        static const std::u32string missing;
        const auto found = language_.texts.find(name);
        return found == language_.texts.end() ? missing : found->second;
    }

    // The longest shortcut as shown in this language: all four modifiers and a key name as
    // long as any layout gives one of the keys Vantle takes (such as "Page Down",
    // "Bild-Ab", "Rücktaste"): 24 units is well above them.
    std::u32string LongestShortcut() {
        return Text("IDS_KEY_WINDOWS") + U"+" + Text("IDS_KEY_CTRL") + U"+" + Text("IDS_KEY_ALT") + U"+" +
               Text("IDS_KEY_SHIFT") + U"+" + std::u32string(24, U'W');
    }
};

TEST_P(EveryLanguage, HasEveryTextOnceAndNoOther) {
    EXPECT_FALSE(language_.tag.empty()) << "no LANGUAGE line";
    EXPECT_TRUE(language_.duplicates.empty()) << language_.duplicates.front();
    for (const auto& [name, id] : ids_) {
        if (id >= FirstNeutralId)
            EXPECT_FALSE(language_.texts.contains(name)) << name << " belongs in Neutral.rc";
        else
            EXPECT_TRUE(language_.texts.contains(name)) << name << " is missing";
    }
    for (const auto& [name, text] : language_.texts) {
        EXPECT_TRUE(ids_.contains(name)) << name << " has no number in StringIds.h";
        EXPECT_FALSE(text.empty()) << name;
    }
}

TEST_P(EveryLanguage, KeepsTheEnglishPlaceholders) {
    for (const auto& [name, text] : english_.texts)
        EXPECT_EQ(Placeholders(Text(name.c_str())), Placeholders(text)) << name;
}

TEST_P(EveryLanguage, GivesEachMenuCaptionOneAccessKeyUniqueInItsMenu) {
    const std::vector<std::vector<const char*>> menus = {
        {"IDS_MENU_OPEN", "IDS_MENU_SUPPORT", "IDS_MENU_WEBSITE", "IDS_MENU_START_AT_LOGON",
         "IDS_MENU_SHORTCUT", "IDS_MENU_PAUSE", "IDS_MENU_ABOUT", "IDS_MENU_EXIT"},
        {"IDS_MENU_FULL_SCREEN"}, // the Shortcut submenu, after its numbered shortcuts
    };
    // The Shortcut submenu's shortcuts, as the menu numbers them: the five choices and one
    // set another way.
    std::map<wint_t, const char*> numbered;
    for (std::size_t place = 1; place <= 8; ++place) {
        const std::wstring caption = MainUI::NumberedCaption(place, L"Windows+S");
        const auto key = AccessKey(std::u32string(caption.begin(), caption.end()));
        ASSERT_TRUE(key) << place;
        EXPECT_TRUE(numbered.emplace(*key, "a numbered shortcut").second) << place;
    }
    for (std::size_t m = 0; m < menus.size(); ++m) {
        const auto& menu = menus[m];
        std::map<wint_t, const char*> taken = m == 1 ? numbered : std::map<wint_t, const char*>{};
        for (const char* name : menu) {
            const std::u32string& caption = Text(name);
            EXPECT_EQ(Ampersands(caption), 1u) << name;
            const auto key = AccessKey(caption);
            ASSERT_TRUE(key) << name;
            EXPECT_TRUE(std::iswalnum(*key)) << name;
            const auto [other, added] = taken.emplace(*key, name);
            EXPECT_TRUE(added) << name << " takes the access key of " << other->second;
        }
    }
    // The shortcuts in that submenu take no access key: the names they are made of have no "&".
    for (const char* name : {"IDS_KEY_WINDOWS", "IDS_KEY_CTRL", "IDS_KEY_ALT", "IDS_KEY_SHIFT"})
        EXPECT_EQ(Ampersands(Text(name)), 0u) << name;
}

TEST_P(EveryLanguage, StaysWithinTheShellsLimits) {
    const std::u32string shortcut = LongestShortcut();
    const std::u32string storedText = U32("Windows+Control+Alt+Shift+PageDown"); // the longest long-hand form
    const std::u32string vantle = U32("Vantle");
    struct Limit {
        const char* name;
        std::size_t units;
        std::vector<std::u32string> arguments;
    };
    const std::vector<Limit> limits = {
        {"IDS_TIP_PAUSED", 127, {}},
        {"IDS_BALLOON_NOT_INSTALLED_TITLE", 63, {}},
        {"IDS_BALLOON_STARTING_TITLE", 63, {}},
        {"IDS_BALLOON_NOT_INSTALLED_TEXT", 255, {shortcut}},
        {"IDS_BALLOON_STARTING_TEXT", 255, {}},
        {"IDS_OPEN_FAILED_PALETTE", 255, {}},
        {"IDS_OPEN_FAILED_SUPPORT", 255, {}},
        {"IDS_OPEN_FAILED_WEBSITE", 255, {}},
        {"IDS_SHORTCUT_NOT_UNDERSTOOD", 255, {storedText, shortcut}},
    };
    for (const Limit& limit : limits) {
        const std::u32string text = Substituted(Text(limit.name), limit.arguments);
        EXPECT_LE(Utf16Units(text), limit.units) << limit.name << ": " << Encode(text);
    }
}

TEST_P(EveryLanguage, HoldsNoStrayControlCharacterOrPercent) {
    for (const auto& [name, text] : language_.texts) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            EXPECT_TRUE(text[i] >= 0x20 || text[i] == U'\n') << name << " at " << i;
            if (text[i] == U'%') {
                EXPECT_TRUE(i + 1 < text.size() && text[i + 1] >= U'1' && text[i + 1] <= U'9') << name;
            }
        }
    }
}

// The refusal names the folder by its real path, what the user types and the address bar
// shows, rather than Explorer's translated name for it ("Programme", "Programmi").
TEST_P(EveryLanguage, NamesTheProgramFilesFolderByItsRealPathInTheLogonRefusal) {
    const std::u32string& text = Text("IDS_LOGON_UNSAFE_PLACE");
    EXPECT_NE(text.find(U"C:\\Program Files"), std::u32string::npos) << Encode(text);
}

INSTANTIATE_TEST_SUITE_P(StringTable, EveryLanguage, testing::ValuesIn(Languages),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.substr(0, info.param.find('.'));
                             std::ranges::replace(name, '-', '_');
                             return name;
                         });

TEST(StringTable, IncludesEachLanguageFileOnceWithItsOwnTag) {
    std::vector<std::string> expected = Languages;
    expected.insert(expected.begin(), "Neutral.rc");
    EXPECT_EQ(IncludedFiles(), expected);
    std::set<std::string> onDisk;
    for (const auto& file : std::filesystem::directory_iterator(ResourceFolder / "lang"))
        onDisk.insert(file.path().filename().string());
    EXPECT_EQ(onDisk, std::set<std::string>(expected.begin(), expected.end()));
    std::set<std::string> tags;
    for (const std::string& file : expected)
        EXPECT_TRUE(tags.insert(Read(file).tag).second) << file << " repeats " << Read(file).tag;
}

TEST(StringTable, KeepsTheNeutralTextsOnceForEveryLanguage) {
    const Language neutral = Read("Neutral.rc");
    EXPECT_EQ(neutral.tag, "LANG_NEUTRAL, SUBLANG_NEUTRAL");
    for (const auto& [name, id] : Ids())
        EXPECT_EQ(neutral.texts.contains(name), id >= FirstNeutralId) << name;
}

TEST(StringTable, KeepsTheTextsOfOneBlockOfSixteenTogether) {
    // A block of 16 is what the loader picks a language for: none may mix the neutral
    // texts with the translated ones.
    for (const auto& [name, id] : Ids())
        EXPECT_EQ(id / 16 >= FirstNeutralId / 16, id >= FirstNeutralId) << name;
}

TEST(StringTable, ShowsEveryUsageTextOnceInTheUsage) {
    std::multiset<unsigned> shown;
    for (const Usage::Section& section : Usage::Sections()) {
        if (section.heading != 0)
            shown.insert(section.heading);
        shown.insert(section.entries.begin(), section.entries.end());
    }
    for (const auto& [name, id] : Ids()) {
        if (name.starts_with("IDS_USAGE_")) {
            EXPECT_EQ(shown.count(static_cast<unsigned>(id)), 1u) << name;
        }
    }
    EXPECT_EQ(shown.size(), static_cast<std::size_t>(std::ranges::count_if(Ids(), [](const auto& entry) {
                  return entry.first.starts_with("IDS_USAGE_");
              })));
}

// The columns a character takes in a message box's font: two for the wide scripts.
std::size_t Columns(const std::u32string& text) {
    std::size_t columns = 0;
    for (const char32_t c : text)
        columns += (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                           (c >= 0xFF00 && c <= 0xFF60)
                       ? 2
                       : 1;
    return columns;
}

// --help's box must fit a 1024 x 768 screen at 150 %: 683 x 512 pixels as the box is laid
// out, which leaves it about 24 lines of text after its title, button and taskbar, about 70
// columns wide at the most. Every entry is a paragraph of its own, wrapped at that width.
TEST_P(EveryLanguage, FitsTheUsageInABoxOnASmallScreen) {
    constexpr std::size_t Width = 70, Lines = 24;
    std::size_t lines = 0;
    for (const Usage::Section& section : Usage::Sections()) {
        if (section.heading != 0)
            lines += 2; // a blank line, and the heading
        for (const unsigned entry : section.entries) {
            const auto name = std::ranges::find_if(
                ids_, [entry](const auto& id) { return id.second == static_cast<int>(entry); });
            ASSERT_NE(name, ids_.end()) << entry;
            const std::u32string& text = Text(name->first.c_str());
            EXPECT_EQ(text.find(U"  "), std::u32string::npos)
                << name->first << ": no columns laid out with blanks";
            lines += (Columns(text) + Width - 1) / Width;
        }
    }
    EXPECT_LE(lines, Lines) << GetParam();
}

} // namespace
