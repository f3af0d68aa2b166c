#include "CommandLine.h"
#include "Shortcut.h"

#include "StringIds.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using CommandLine::Action;

namespace {

struct Case {
    const char* name;
    std::vector<std::wstring> arguments;
    Action action;
    bool quiet;
};

class CommandLineTest : public testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, Parses) {
    const Case& c = GetParam();
    const CommandLine::Request request = CommandLine::Parse(c.arguments);
    EXPECT_EQ(request.action, c.action);
    EXPECT_EQ(request.quiet, c.quiet);
    EXPECT_EQ(request.error.empty(), c.action != Action::Bad) << "message " << request.error.id;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLineTest,
    testing::Values(
        Case{"Nothing", {}, Action::Run, false}, Case{"QuietAlone", {L"--quiet"}, Action::Run, true},
        Case{"Help", {L"--help"}, Action::Help, false}, Case{"ShortHelp", {L"-h"}, Action::Help, false},
        Case{"SlashQuestion", {L"/?"}, Action::Help, false},
        Case{"On", {L"--start-at-logon", L"on"}, Action::StartAtLogonOn, false},
        Case{"Off", {L"--start-at-logon", L"off"}, Action::StartAtLogonOff, false},
        Case{"OnQuiet", {L"--start-at-logon", L"on", L"--quiet"}, Action::StartAtLogonOn, true},
        Case{"QuietFirst", {L"--quiet", L"--start-at-logon", L"off"}, Action::StartAtLogonOff, true},
        Case{"Exit", {L"--exit"}, Action::ExitRunning, false},
        Case{"ExitQuiet", {L"--exit", L"--quiet"}, Action::ExitRunning, true},
        Case{"MissingValue", {L"--start-at-logon"}, Action::Bad, false},
        Case{"MissingValueQuiet", {L"--start-at-logon", L"--quiet"}, Action::Bad, true},
        Case{"WrongValue", {L"--start-at-logon", L"yes"}, Action::Bad, false},
        Case{"ValueInAnyCase", {L"--start-at-logon", L"ON"}, Action::StartAtLogonOn, false},
        Case{"Unknown", {L"--verbose"}, Action::Bad, false}, Case{"BareWord", {L"on"}, Action::Bad, false},
        Case{"TwoActions", {L"--exit", L"--start-at-logon", L"off"}, Action::Bad, false},
        Case{"HelpAndExit", {L"--help", L"--exit"}, Action::Bad, false},
        Case{"OptionInAnyCase", {L"--EXIT"}, Action::ExitRunning, false},
        Case{"QuietInAnyCase", {L"--Exit", L"--QUIET"}, Action::ExitRunning, true},
        Case{"Empty", {L""}, Action::Bad, false},
        Case{"ForAUser",
             {L"--start-at-logon", L"on", L"--user", L"S-1-5-21-1-2-3-1001"},
             Action::StartAtLogonOn,
             false},
        Case{"UserFirst",
             {L"--user", L"S-1-5-21-1-2-3-1001", L"--start-at-logon", L"off", L"--quiet"},
             Action::StartAtLogonOff,
             true},
        Case{"UserSystem", {L"--start-at-logon", L"on", L"--user", L"S-1-5-18"}, Action::Bad, false},
        Case{"UserLocalService", {L"--start-at-logon", L"on", L"--user", L"S-1-5-19"}, Action::Bad, false},
        Case{"UserNetworkService", {L"--start-at-logon", L"off", L"--user", L"S-1-5-20"}, Action::Bad, false},
        Case{"UserSystemWithALeadingZeroAuthority",
             {L"--start-at-logon", L"on", L"--user", L"S-1-05-18"},
             Action::Bad,
             false},
        Case{"UserSystemWithALeadingZeroSubAuthority",
             {L"--start-at-logon", L"on", L"--user", L"S-1-5-018"},
             Action::Bad,
             false},
        Case{"UserNetworkServiceWithZeros",
             {L"--start-at-logon", L"off", L"--user", L"S-1-005-0020"},
             Action::Bad,
             false},
        Case{"UserSystemWrappedPast32Bits",
             {L"--start-at-logon", L"on", L"--user", L"S-1-5-4294967314"},
             Action::Bad,
             false},
        Case{"StartFromTheTaskForSystemWithZeros",
             {L"--start-from-logon-task", L"--user", L"S-1-5-00018"},
             Action::Bad,
             false},
        Case{"UserWithoutSid", {L"--start-at-logon", L"on", L"--user"}, Action::Bad, false},
        Case{"UserNotASid", {L"--start-at-logon", L"on", L"--user", L"DOMAIN\\name"}, Action::Bad, false},
        Case{"UserTwice",
             {L"--start-at-logon", L"on", L"--user", L"S-1-5-18", L"--user", L"S-1-5-18"},
             Action::Bad,
             false},
        Case{"UserWithExit", {L"--exit", L"--user", L"S-1-5-18"}, Action::Bad, false},
        Case{"UserAlone", {L"--user", L"S-1-5-18"}, Action::Bad, false},
        Case{"OffForAllUsers",
             {L"--start-at-logon", L"off", L"--all-users", L"--quiet"},
             Action::StartAtLogonOff,
             true},
        Case{"AllUsersFirst", {L"--all-users", L"--start-at-logon", L"off"}, Action::StartAtLogonOff, false},
        Case{"OnForAllUsers", {L"--start-at-logon", L"on", L"--all-users"}, Action::Bad, false},
        Case{"AllUsersWithExit", {L"--exit", L"--all-users"}, Action::Bad, false},
        Case{"StartFromTheTaskForAllUsers",
             {L"--start-from-logon-task", L"--all-users", L"--quiet"},
             Action::StartFromLogonTask,
             true},
        Case{"StartFromTheTaskForAllUsersAndAUser",
             {L"--start-from-logon-task", L"--all-users", L"--user", L"S-1-5-21-1-2-3-1001"},
             Action::Bad,
             false},
        Case{"Shortcut", {L"--shortcut", L"win+r"}, Action::SetShortcut, false},
        Case{"StartFromTheTask",
             {L"--start-from-logon-task", L"--user", L"S-1-5-21-1-2-3-1001", L"--quiet"},
             Action::StartFromLogonTask,
             true},
        Case{"StartFromTheTaskForSystem",
             {L"--start-from-logon-task", L"--user", L"S-1-5-18"},
             Action::Bad,
             false},
        Case{"ShortcutDefaultQuiet", {L"--shortcut", L"default", L"--quiet"}, Action::SetShortcut, true},
        Case{"ShortcutMissing", {L"--shortcut"}, Action::Bad, false},
        Case{"ShortcutBad", {L"--shortcut", L"Win+Nonsense", L"--quiet"}, Action::Bad, true},
        Case{"ShortcutWithoutModifier", {L"--shortcut", L"R"}, Action::Bad, false},
        Case{"ShortcutAndExit", {L"--shortcut", L"Win+R", L"--exit"}, Action::Bad, false},
        Case{"IgnoredPrograms",
             {L"--ignored-programs", L"mstsc.exe;probe.exe"},
             Action::SetIgnoredPrograms,
             false},
        Case{"IgnoredProgramsNoneQuiet",
             {L"--ignored-programs", L"none", L"--quiet"},
             Action::SetIgnoredPrograms,
             true},
        Case{"IgnoredProgramsMissing", {L"--ignored-programs"}, Action::Bad, false},
        Case{"IgnoredProgramsWithAFolder",
             {L"--ignored-programs", L"C:\\Tools\\mstsc.exe"},
             Action::Bad,
             false},
        Case{"IgnoredProgramsAndShortcut",
             {L"--ignored-programs", L"default", L"--shortcut", L"Win+R"},
             Action::Bad,
             false},
        Case{"FullScreenLeaveAlone", {L"--full-screen", L"leave-alone"}, Action::SetFullScreen, false},
        Case{"FullScreenTakeQuiet", {L"--quiet", L"--full-screen", L"take"}, Action::SetFullScreen, true},
        Case{"FullScreenMissing", {L"--full-screen"}, Action::Bad, false},
        Case{"FullScreenOtherValue", {L"--full-screen", L"on"}, Action::Bad, false},
        Case{"FullScreenValueInOtherCase", {L"--full-screen", L"Take"}, Action::SetFullScreen, false},
        Case{"FullScreenAndShortcut",
             {L"--full-screen", L"take", L"--shortcut", L"Win+R"},
             Action::Bad,
             false},
        Case{"FullScreenWithAUser",
             {L"--full-screen", L"take", L"--user", L"S-1-5-21-1-2-3-1001"},
             Action::Bad,
             false},
        Case{"AllUsersAndAUser",
             {L"--start-at-logon", L"off", L"--all-users", L"--user", L"S-1-5-21-1-2-3-1001"},
             Action::Bad,
             false}),
    [](const auto& info) { return std::string(info.param.name); });

// An option's value is never an option: each option that takes one, followed by each
// option, lacks its value, whatever the option after it is.
TEST(CommandLine, AnOptionIsNeverTheValueOfAnother) {
    const std::vector<std::vector<std::wstring>> takingAValue{{L"--start-at-logon"},
                                                              {L"--start-at-logon", L"on", L"--user"},
                                                              {L"--start-from-logon-task", L"--user"},
                                                              {L"--shortcut"},
                                                              {L"--ignored-programs"},
                                                              {L"--full-screen"}};
    const std::vector<std::wstring> options{L"--quiet",
                                            L"--user",
                                            L"--all-users",
                                            L"--help",
                                            L"-h",
                                            L"/?",
                                            L"--exit",
                                            L"--start-from-logon-task",
                                            L"--shortcut",
                                            L"--ignored-programs",
                                            L"--start-at-logon",
                                            L"--full-screen",
                                            L"--quite",
                                            L"--"};
    for (const auto& form : takingAValue)
        for (const std::wstring& option : options) {
            std::vector<std::wstring> arguments = form;
            arguments.push_back(option);
            const std::string shown(arguments.back().begin(), arguments.back().end());
            const CommandLine::Request request = CommandLine::Parse(arguments);
            EXPECT_EQ(request.action, Action::Bad)
                << std::string(form.back().begin(), form.back().end()) << " " << shown;
            EXPECT_FALSE(request.error.empty());
            EXPECT_EQ(request.ignoredPrograms, std::nullopt) << "nothing stored";
            EXPECT_EQ(request.quiet, option == L"--quiet") << "--quiet still asks for no message";
        }
}

// Random argument lists of options and values: whatever the order, no option is ever
// taken for a value, a bad list always says why, and --quiet is always heard.
TEST(CommandLine, RandomArgumentsNeverTakeAnOptionForAValue) {
    const std::vector<std::wstring> words{L"--quiet",
                                          L"--user",
                                          L"--all-users",
                                          L"--help",
                                          L"-h",
                                          L"/?",
                                          L"--exit",
                                          L"--start-from-logon-task",
                                          L"--shortcut",
                                          L"--ignored-programs",
                                          L"--start-at-logon",
                                          L"on",
                                          L"off",
                                          L"default",
                                          L"none",
                                          L"S-1-5-21-1-2-3-1001",
                                          L"Win+R",
                                          L"mstsc.exe",
                                          L"--quite",
                                          L""};
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 20000; ++round) {
        std::vector<std::wstring> arguments(random() % 5);
        bool quiet = false;
        for (std::wstring& argument : arguments) {
            argument = words[random() % words.size()];
            quiet = quiet || argument == L"--quiet";
        }
        const CommandLine::Request request = CommandLine::Parse(arguments);
        ASSERT_EQ(request.quiet, quiet);
        ASSERT_EQ(request.action == Action::Bad, !request.error.empty());
        ASSERT_FALSE(request.user.starts_with(L"-"));
        ASSERT_TRUE(request.action == Action::SetShortcut || !request.shortcut)
            << "a shortcut only for --shortcut";
        for (const std::wstring& name : request.ignoredPrograms.value_or(MainUI::ProgramList{})) {
            ASSERT_FALSE(name.starts_with(L"-") || name.starts_with(L"/"))
                << std::string(name.begin(), name.end());
        }
    }
}

TEST(CommandLine, IgnoredProgramsFollowedByQuietIsABadArgument) {
    const std::vector<std::wstring> arguments{L"--ignored-programs", L"--quiet"};
    const CommandLine::Request request = CommandLine::Parse(arguments);
    EXPECT_EQ(request.action, Action::Bad);
    EXPECT_TRUE(request.quiet);
    EXPECT_EQ(request.ignoredPrograms, std::nullopt);
    EXPECT_EQ(request.error, (MainUI::Report{IDS_ARG_IGNORED_NEEDS_NAMES, {}}));
}

TEST(CommandLine, AllUsersOnlyWhenAsked) {
    const std::vector<std::wstring> all{L"--start-at-logon", L"off", L"--all-users"};
    const std::vector<std::wstring> one{L"--start-at-logon", L"off"};
    EXPECT_TRUE(CommandLine::Parse(all).allUsers);
    EXPECT_FALSE(CommandLine::Parse(one).allUsers);
}

// What --shortcut is given is read once, here, into the value that is stored: its printed
// form in the registry reads back as the same value.
TEST(CommandLine, ReadsTheShortcutIntoTheValueThatIsStoredAndSaysWhyOneIsBad) {
    using namespace MainUI::Modifier;
    struct Case {
        const char* name;
        std::wstring_view given;
        std::optional<MainUI::Shortcut> value; // none: back to Windows+S
        std::wstring_view stored;              // the printed form the registry is given
    };
    const Case cases[] = {
        {"written in another order", L"alt+ctrl+k", MainUI::Shortcut{.modifiers = Ctrl | Alt, .key = 'K'},
         L"Ctrl+Alt+K"},
        {"Windows spelt out", L"Windows + Space", MainUI::Shortcut{.modifiers = Win, .key = 0x20},
         L"Win+Space"},
        {"the Copilot key", L"copilot", MainUI::CopilotKey, L"Win+Shift+F23"},
        {"the Windows key alone", L"Win", MainUI::WindowsKeyAlone, L"Win"},
        {"a key Vantle does not know", L"Win+Ctrl+PgDown", std::nullopt, L""},
        {"the default", L"default", std::nullopt, L""},
    };
    for (const Case& c : cases) {
        const std::vector<std::wstring> arguments{L"--shortcut", std::wstring(c.given)};
        const CommandLine::Request request = CommandLine::Parse(arguments);
        if (c.stored.empty() && c.given != L"default") {
            EXPECT_EQ(request.action, Action::Bad) << c.name;
            EXPECT_EQ(request.shortcut, std::nullopt) << c.name << ": nothing to store";
            continue;
        }
        ASSERT_EQ(request.action, Action::SetShortcut) << c.name;
        EXPECT_EQ(request.shortcut, c.value) << c.name;
        if (!request.shortcut)
            continue;
        EXPECT_EQ(MainUI::PrintShortcut(*request.shortcut), c.stored) << c.name;
        const MainUI::StoredShortcut back =
            MainUI::ShortcutFromStored(MainUI::PrintShortcut(*request.shortcut));
        EXPECT_TRUE(back.understood) << c.name;
        EXPECT_EQ(back.shortcut, *request.shortcut) << c.name << ": the stored form reads back as the value";
    }
    const std::vector<std::wstring> chosen{L"--shortcut", L"space + WIN"};
    EXPECT_EQ(CommandLine::Parse(chosen).action, Action::Bad) << "the key comes last";
    const std::vector<std::wstring> bad{L"--shortcut", L"Win+L"};
    EXPECT_EQ(CommandLine::Parse(bad).error,
              (MainUI::Report{IDS_SHORTCUT_SYSTEM_KEPT, {MainUI::Shortcut{.modifiers = Win, .key = 'L'}}}))
        << "handled by Windows; named as the shortcut, for the user's language";
}

TEST(CommandLine, KeepsTheUser) {
    const std::vector<std::wstring> arguments{L"--start-at-logon", L"on", L"--user", L"S-1-5-21-7-8-9-500"};
    EXPECT_EQ(CommandLine::Parse(arguments).user, L"S-1-5-21-7-8-9-500");
}

TEST(CommandLine, KeepsTheUserAsTheSidItNames) {
    const std::vector<std::wstring> arguments{L"--start-at-logon", L"on", L"--user",
                                              L"S-1-05-021-7-08-9-0500"};
    EXPECT_EQ(CommandLine::Parse(arguments).user, L"S-1-5-21-7-8-9-500");
}

TEST(CommandLine, AServiceAccountWrittenWithZerosIsRefusedAsItselfIs) {
    const std::vector<std::wstring> plain{L"--start-at-logon", L"on", L"--user", L"S-1-5-18"};
    const std::vector<std::wstring> zeros{L"--start-at-logon", L"on", L"--user", L"S-1-05-018"};
    const CommandLine::Request refused = CommandLine::Parse(zeros);
    EXPECT_EQ(refused.action, CommandLine::Parse(plain).action);
    EXPECT_EQ(refused.error, (MainUI::Report{IDS_ARG_USER_SERVICE, {L"S-1-05-018"}})) << "named as written";
    EXPECT_TRUE(refused.user.empty());
}

TEST(CommandLine, BadArgumentsNameTheArgument) {
    const std::vector<std::wstring> arguments{L"--frobnicate"};
    EXPECT_EQ(CommandLine::Parse(arguments).error, (MainUI::Report{IDS_ARG_UNKNOWN, {L"--frobnicate"}}));
}

TEST(CommandLine, KeepsTheIgnoredProgramsAndSaysWhyOneIsBad) {
    const std::vector<std::wstring> chosen{L"--ignored-programs", L"mstsc.exe; Probe.exe"};
    EXPECT_EQ(CommandLine::Parse(chosen).ignoredPrograms, (MainUI::ProgramList{L"mstsc.exe", L"Probe.exe"}));
    const std::vector<std::wstring> none{L"--ignored-programs", L"none"};
    EXPECT_EQ(CommandLine::Parse(none).ignoredPrograms, MainUI::ProgramList{});
    const std::vector<std::wstring> back{L"--ignored-programs", L"default"};
    EXPECT_EQ(CommandLine::Parse(back).ignoredPrograms, std::nullopt) << "the built-in list";
    const std::vector<std::wstring> bad{L"--ignored-programs", L"mstsc.exe;C:\\x\\y.exe"};
    EXPECT_EQ(CommandLine::Parse(bad).error, (MainUI::Report{IDS_IGNORED_NOT_PLAIN, {L"C:\\x\\y.exe"}}));
}

// Whatever follows --full-screen, only leave-alone and take are taken, each for what it
// says, and anything else is refused with the value named.
TEST(CommandLine, FullScreenTakesExactlyItsTwoValuesWhateverComes) {
    std::mt19937 random(32);
    const std::wstring alphabet = L"leavtkLTA-_ \"\t\x00e9";
    for (int run = 0; run < 2000; ++run) {
        std::wstring value;
        for (std::size_t n = random() % 14; n > 0; --n)
            value += alphabet[random() % alphabet.size()];
        if (run % 10 == 0)
            value = run % 20 == 0 ? L"leave-alone" : L"take";
        const std::vector<std::wstring> arguments{L"--full-screen", value};
        const CommandLine::Request request = CommandLine::Parse(arguments);
        std::wstring folded = value;
        for (wchar_t& c : folded)
            c = c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
        if (folded == L"leave-alone" || folded == L"take") {
            EXPECT_EQ(request.action, Action::SetFullScreen);
            EXPECT_EQ(request.leaveFullScreenAlone, folded == L"leave-alone");
        } else {
            EXPECT_EQ(request.action, Action::Bad) << "run " << run;
            EXPECT_TRUE(request.error.id == IDS_ARG_FULL_SCREEN_BAD_VALUE ||
                        request.error.id == IDS_ARG_FULL_SCREEN_NEEDS_VALUE)
                << "run " << run;
        }
    }
}

TEST(CommandLine, KeepsWhatFullScreenAsksFor) {
    const std::vector<std::wstring> leave{L"--full-screen", L"leave-alone"};
    EXPECT_TRUE(CommandLine::Parse(leave).leaveFullScreenAlone);
    const std::vector<std::wstring> take{L"--full-screen", L"take"};
    EXPECT_FALSE(CommandLine::Parse(take).leaveFullScreenAlone);
    const std::vector<std::wstring> bad{L"--full-screen", L"always"};
    EXPECT_EQ(CommandLine::Parse(bad).error, (MainUI::Report{IDS_ARG_FULL_SCREEN_BAD_VALUE, {L"always"}}));
}

} // namespace

TEST(CommandLine, ARefusedShortcutIsABadArgumentWithItsReason) {
    const std::vector<std::wstring> closeWindow{L"--shortcut", L"Alt+F4", L"--quiet"};
    const CommandLine::Request request = CommandLine::Parse(closeWindow);
    EXPECT_EQ(request.action, Action::Bad);
    EXPECT_EQ(request.shortcut, std::nullopt) << "nothing to store";
    EXPECT_EQ(request.error,
              (MainUI::Report{IDS_SHORTCUT_SYSTEM_NAVIGATION,
                              {MainUI::Shortcut{.modifiers = MainUI::Modifier::Alt, .key = 0x73}}}));
}

// Every keyword is read as a user writes it, in any letter case, as Windows' own command
// lines read theirs.
TEST(CommandLine, KeywordsInAnyLetterCase) {
    struct Keyword {
        const char* name;
        std::vector<std::wstring> arguments;
        Action action;
    };
    const Keyword cases[] = {
        {"ShortcutDefault", {L"--shortcut", L"Default"}, Action::SetShortcut},
        {"StartAtLogonOn", {L"--start-at-logon", L"ON"}, Action::StartAtLogonOn},
        {"StartAtLogonOff", {L"--Start-At-Logon", L"Off"}, Action::StartAtLogonOff},
        {"FullScreenTake", {L"--full-screen", L"Take"}, Action::SetFullScreen},
        {"FullScreenLeaveAlone", {L"--FULL-SCREEN", L"Leave-Alone"}, Action::SetFullScreen},
        {"IgnoredNone", {L"--ignored-programs", L"None"}, Action::SetIgnoredPrograms},
        {"IgnoredDefault", {L"--Ignored-Programs", L"DEFAULT"}, Action::SetIgnoredPrograms},
        {"Help", {L"--HELP"}, Action::Help},
        {"ShortHelp", {L"-H"}, Action::Help},
        {"StartFromLogonTask", {L"--Start-From-Logon-Task", L"--All-Users"}, Action::StartFromLogonTask},
    };
    for (const Keyword& c : cases) {
        const CommandLine::Request request = CommandLine::Parse(c.arguments);
        EXPECT_EQ(request.action, c.action) << c.name << ": message " << request.error.id;
    }
    const std::vector<std::wstring> take{L"--full-screen", L"TAKE"};
    EXPECT_FALSE(CommandLine::Parse(take).leaveFullScreenAlone);
    const std::vector<std::wstring> back{L"--shortcut", L"DEFAULT"};
    EXPECT_EQ(CommandLine::Parse(back).shortcut, std::nullopt) << "back to Windows+S";
    const std::vector<std::wstring> all{L"--start-at-logon", L"off", L"--ALL-USERS"};
    EXPECT_TRUE(CommandLine::Parse(all).allUsers);
}

TEST(CommandLine, AProgramNamedWithoutAnExtensionIsTakenWithExeAndSaid) {
    const std::vector<std::wstring> arguments{L"--ignored-programs", L"notepad;mstsc.exe"};
    const CommandLine::Request request = CommandLine::Parse(arguments);
    EXPECT_EQ(request.ignoredPrograms, (MainUI::ProgramList{L"notepad.exe", L"mstsc.exe"}));
    EXPECT_EQ(request.ignoredWithoutExtension, std::vector<std::wstring>{L"notepad"})
        << "for the confirmation";
}
