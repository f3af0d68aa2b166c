// The programs in front of which the shortcut is left alone: reading the list from the
// command line and from the settings, and matching a process's image against it.
#include "CommandLine.h"
#include "IgnoredPrograms.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

using namespace MainUI;

namespace {

struct Matching {
    const char* name;
    std::wstring_view image;
    bool ignored;
};

constexpr Matching MatchingCases[] = {
    {"FullPath", L"C:\\Windows\\System32\\mstsc.exe", true},
    {"OtherCase", L"C:\\WINDOWS\\SYSTEM32\\MSTSC.EXE", true},
    {"MixedCaseEntry", L"C:\\Program Files\\Oracle\\VirtualBox\\virtualboxvm.exe", true},
    {"BareName", L"vncviewer.exe", true},
    {"ForwardSlashes", L"C:/Tools/tvnviewer.exe", true},
    {"RemoteControl", L"C:\\Program Files\\RustDesk\\rustdesk.exe", true},
    {"RdpManager", L"C:\\Tools\\SysinternalsSuite\\rdcman.exe", true},
    {"TabbedRdpManager", L"C:\\Program Files\\mRemoteNG\\mRemoteNG.exe", true},
    {"DevicePath", L"\\Device\\HarddiskVolume3\\Windows\\System32\\vmconnect.exe", true},
    {"FolderNamedLikeAnEntry", L"C:\\mstsc.exe\\notepad.exe", false},
    {"NameWithAnEntryInside", L"C:\\Tools\\mstsc.exe.bak", false},
    {"Prefix", L"C:\\Tools\\xmstsc.exe", false},
    {"AnOrdinaryProgram", L"C:\\Windows\\notepad.exe", false},
    {"EndsWithASlash", L"C:\\Tools\\", false},
    {"Empty", L"", false},
};

TEST(IgnoredPrograms, TheBuiltInListMatchesImagesByTheirFileNameWithoutCase) {
    const ProgramList list = IgnoredProgramsFromStored(std::nullopt);
    EXPECT_EQ(list.size(), DefaultIgnoredPrograms.size()) << "no value: the built-in list";
    for (const Matching& c : MatchingCases)
        EXPECT_EQ(IsIgnoredProgram(list, c.image), c.ignored) << c.name;
}

TEST(IgnoredPrograms, AnEmptyListMatchesNothing) {
    for (const Matching& c : MatchingCases)
        EXPECT_FALSE(IsIgnoredProgram({}, c.image)) << c.name;
}

struct Stored {
    const char* name;
    std::wstring_view value;
    ProgramList list;
};

const Stored StoredCases[] = {
    {"MultiString", std::wstring_view(L"mstsc.exe\0Probe.exe\0\0", 22), {L"mstsc.exe", L"Probe.exe"}},
    {"WithoutTheLastNul", std::wstring_view(L"a.exe\0b.exe", 11), {L"a.exe", L"b.exe"}},
    {"EmptyMeansNone", std::wstring_view(L"\0", 1), {}},
    {"ZeroLength", L"", {}},
    {"Semicolons", L"a.exe; b.exe", {L"a.exe", L"b.exe"}},
    {"NamesWithAFolderAreLeftOut", std::wstring_view(L"C:\\x\\a.exe\0b.exe\0", 17), {L"b.exe"}},
    {"TwiceKeptOnce", std::wstring_view(L"A.EXE\0a.exe\0", 12), {L"A.EXE"}},
    {"OnlyBadNamesMeansNone", std::wstring_view(L"..\0a:b\0", 7), {}},
    {"WithoutAnExtensionAProgram",
     std::wstring_view(L"notepad\0notepad.exe\0My.App\0", 27),
     {L"notepad.exe", L"My.App"}},
};

TEST(IgnoredPrograms, AStoredValueMeansItsPlainFileNames) {
    for (const Stored& c : StoredCases)
        EXPECT_EQ(IgnoredProgramsFromStored(std::wstring(c.value)), c.list) << c.name;
}

TEST(IgnoredPrograms, TheStoredFormReadsBackTheSame) {
    for (const ProgramList& list : {ProgramList{}, ProgramList{L"mstsc.exe"}, DefaultIgnoredProgramList()})
        EXPECT_EQ(IgnoredProgramsFromStored(IgnoredProgramsToMultiString(list)), list);
    EXPECT_EQ(IgnoredProgramsToMultiString({}), std::wstring(1, L'\0')) << "an empty multi-string";
}

struct Argument {
    const char* name;
    std::wstring_view text;
    std::variant<ProgramList, UseDefaultIgnoredPrograms, IgnoredProgramsError> expected;
};

TEST(IgnoredPrograms, TheCommandLineTakesNamesDefaultOrNone) {
    const Argument cases[] = {
        {"One", L"mstsc.exe", ProgramList{L"mstsc.exe"}},
        {"SeveralWithBlanks", L" mstsc.exe ; My Client.exe;", ProgramList{L"mstsc.exe", L"My Client.exe"}},
        {"TwiceKeptOnce", L"a.exe;A.exe", ProgramList{L"a.exe"}},
        {"Default", L"default", UseDefaultIgnoredPrograms{}},
        {"DefaultAnyCase", L"Default", UseDefaultIgnoredPrograms{}},
        {"None", L"none", ProgramList{}},
        {"NoneAnyCase", L"NONE", ProgramList{}},
        {"WithoutAnExtensionAProgram", L"notepad", ProgramList{L"notepad.exe"}},
        {"WithoutAnExtensionKeptOnce", L"Notepad; notepad.EXE; code",
         ProgramList{L"Notepad.exe", L"code.exe"}},
        {"AnyExtensionKept", L"client.bin", ProgramList{L"client.bin"}},
    };
    for (const Argument& c : cases) {
        const auto parsed = ParseIgnoredProgramsArgument(c.text);
        ASSERT_EQ(parsed.index(), c.expected.index()) << c.name;
        if (const auto* list = std::get_if<ProgramList>(&parsed)) {
            EXPECT_EQ(*list, std::get<ProgramList>(c.expected)) << c.name;
        }
    }
}

TEST(IgnoredPrograms, TheCommandLineRefusesWhatIsNotAPlainFileName) {
    constexpr std::wstring_view refused[] = {
        L"C:\\Windows\\System32\\mstsc.exe",
        L"tools/mstsc.exe",
        L"C:mstsc.exe",
        L"mstsc.exe:stream",
        L"..",
        L".",
        L"a*.exe",
        L"mstsc.exe.",
        L"",
        L" ; ",
        L"a.exe;b\\c.exe",
    };
    for (std::size_t i = 0; i < std::size(refused); ++i) {
        const auto parsed = ParseIgnoredProgramsArgument(refused[i]);
        ASSERT_TRUE(std::holds_alternative<IgnoredProgramsError>(parsed)) << "case " << i;
        EXPECT_FALSE(std::get<IgnoredProgramsError>(parsed).reason.empty());
    }
    EXPECT_FALSE(IsPlainFileName(std::wstring(256, L'a'))) << "longer than a file name can be";
    EXPECT_TRUE(
        std::holds_alternative<IgnoredProgramsError>(ParseIgnoredProgramsArgument(std::wstring(252, L'a'))))
        << "too long once .exe is added";
    EXPECT_TRUE(IsPlainFileName(std::wstring(255, L'a')));
}

TEST(IgnoredPrograms, TheNamesWithoutAnExtensionAreToldAsWritten) {
    EXPECT_EQ(NamesWithoutExtension(L" notepad ;code.exe; Code"),
              (std::vector<std::wstring>{L"notepad", L"Code"}));
    EXPECT_TRUE(NamesWithoutExtension(L"Default").empty());
    EXPECT_TRUE(NamesWithoutExtension(L"none").empty());
    EXPECT_EQ(ProgramNamed(L"notepad"), L"notepad.exe");
    EXPECT_EQ(ProgramNamed(L"notepad.com"), L"notepad.com");
}

TEST(IgnoredPrograms, TheListIsDescribedForMessages) {
    EXPECT_EQ(DescribeIgnoredPrograms({}), L"no program");
    EXPECT_EQ(DescribeIgnoredPrograms({L"a.exe", L"b.exe"}), L"a.exe; b.exe");
}

} // namespace
