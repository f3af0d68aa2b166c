// Why Vantle will not start at logon, put into the English texts the user reads: each of
// the place's concerns names what it is about, and the refusals name both accounts.
#include "LogonRefusals.h"
#include "StringTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace FileSecurity = Tarn::Windows::FileSecurity;
namespace Accounts = Tarn::Windows::Accounts;
using FileSecurity::Concern;

// The message in English, as the program's Texts::Format puts it.
std::string English(const Tarn::Text::Message& message) {
    static const std::map<std::string, int> ids = StringTable::Ids();
    static const StringTable::Language english = StringTable::Read("en-US.rc");
    for (const auto& [name, id] : ids) {
        if (id != static_cast<int>(message.id))
            continue;
        std::vector<std::wstring_view> arguments(message.arguments.begin(), message.arguments.end());
        const std::u32string pattern = english.texts.at(name);
        const std::wstring wide(pattern.begin(), pattern.end());
        const std::wstring text = Tarn::Text::Substitute(wide, arguments);
        return StringTable::Encode(std::u32string(text.begin(), text.end()));
    }
    return "(no text " + std::to_string(message.id) + ")";
}

FileSecurity::Verdict Unsafe(Concern concern, std::wstring path, std::wstring who = {},
                             std::wstring child = {}) {
    return {.concern = concern, .path = std::move(path), .who = std::move(who), .child = std::move(child)};
}

TEST(LogonRefusals, EachConcernOfThePlaceNamesWhatItIsAbout) {
    const std::wstring ann = L"ann (S-1-5-21-1-2-3-1001)";
    const struct {
        FileSecurity::Verdict verdict;
        std::string english;
    } cases[] = {
        {Unsafe(Concern::Unreadable, L"C:\\"), "C:\\: its permissions could not be read."},
        {Unsafe(Concern::NoAccessList, L"C:\\Tools"),
         "C:\\Tools: it has no access list, so everyone may change it."},
        {Unsafe(Concern::OwnedBy, L"C:\\Tools", L"S-1-5-21-1-2-3-1001"),
         "C:\\Tools: ann (S-1-5-21-1-2-3-1001) owns it."},
        {Unsafe(Concern::ChangeableBy, L"C:\\Tools\\Vantle.exe", L"S-1-5-21-1-2-3-1001"),
         "C:\\Tools\\Vantle.exe: ann (S-1-5-21-1-2-3-1001) may change it."},
        {Unsafe(Concern::DeletableBy, L"C:\\Tools", L"S-1-5-21-1-2-3-1001", L"C:\\Tools\\Vantle"),
         "C:\\Tools: ann (S-1-5-21-1-2-3-1001) may delete C:\\Tools\\Vantle from it."},
        {Unsafe(Concern::NetworkShare, L"\\\\server\\share\\Vantle.exe"),
         "\\\\server\\share\\Vantle.exe: it lies on a network share."},
        {Unsafe(Concern::NothingToCheck, L""), "There was nothing to check."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(English(StartAtLogon::PlaceConcern(c.verdict, ann)), c.english);
    EXPECT_TRUE(
        StartAtLogon::PlaceConcern({.concern = Concern::None, .path = {}, .who = {}, .child = {}}, ann)
            .empty())
        << "a safe place has nothing to say";
}

TEST(LogonRefusals, ARefusalNamesBothAccounts) {
    const Accounts::Account admin{L"S-1-5-21-1-2-3-500", L"admin"}, ann{L"S-1-5-21-1-2-3-1001", L""};
    EXPECT_EQ(
        English(StartAtLogon::AccountRefusal(Accounts::Refusal::OtherDesktopUser, admin, ann)),
        "Vantle runs as admin (S-1-5-21-1-2-3-500), but this desktop belongs to S-1-5-21-1-2-3-1001. A logon "
        "task would start Vantle only when admin (S-1-5-21-1-2-3-500) signs in. Let an administrator who "
        "uses "
        "this desktop turn it on.");
    EXPECT_EQ(
        English(StartAtLogon::AccountRefusal(Accounts::Refusal::NotAnAdministrator, admin, admin)),
        "admin (S-1-5-21-1-2-3-500) is not an administrator, so a logon task could never start Vantle, which "
        "needs administrator rights.");
}

} // namespace

namespace {

// The tray menu's item is never greyed without a word: a refused account and a box that is
// up leave it enabled, and choosing it says why, in the one box.
TEST(LogonRefusals, TheMenuItemIsGreyedOnlyWhileAChangeRuns) {
    using StartAtLogon::ItemChoice;
    const struct {
        const char* name;
        bool changeRunning, accountRefused, boxUp;
        bool enabled;
        ItemChoice choice;
    } cases[] = {
        {"nothing in the way", false, false, false, true, ItemChoice::Change},
        {"a change runs", true, false, false, false, ItemChoice::Nothing},
        {"the account may not: asking brings the reason", false, true, false, true, ItemChoice::Change},
        {"the account may not, a change runs", true, true, false, false, ItemChoice::Nothing},
        {"the box is up", false, false, true, true, ItemChoice::BringBoxToFront},
        {"the box is up for a refused account", false, true, true, true, ItemChoice::BringBoxToFront},
    };
    for (const auto& c : cases) {
        const StartAtLogon::ItemState state =
            StartAtLogon::MenuItem(c.changeRunning, c.accountRefused, c.boxUp);
        EXPECT_EQ(state.enabled, c.enabled) << c.name;
        EXPECT_EQ(state.choice, c.choice) << c.name;
    }
}

} // namespace
