#include "Tarn.Instances.Naming.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

using Tarn::Instances::DeriveInstanceName;

namespace {

struct NameCase {
    const char* name;
    std::wstring path;
    std::wstring expected;
};

// A path of the given length after replacement: "C:" loses its colon, every other
// character stays, and the characters cycle so positions can be told apart.
std::wstring PathOfNameLength(std::size_t length) {
    std::wstring path = L"C:";
    for (std::size_t i = 1; i < length; ++i)
        path.push_back(static_cast<wchar_t>(L'a' + i % 26));
    return path;
}

std::wstring NameOf(std::size_t length) {
    std::wstring name = L"C";
    for (std::size_t i = 1; i < length; ++i)
        name.push_back(static_cast<wchar_t>(L'a' + i % 26));
    return name;
}

const std::array<NameCase, 10> NameCases{{
    {"Example", L"C:\\Tools\\Vantle.exe", L"C_Tools_Vantle_exe"},
    {"EveryDotAndBackslash", L"D:\\a.b\\c.d.e\\f..g", L"D_a_b_c_d_e_f__g"},
    {"EveryColon", L"\\\\?\\C:\\x:y\\z", L"__?_C_xy_z"},
    {"CaseKept", L"C:\\TOOLS\\vantle.EXE", L"C_TOOLS_vantle_EXE"},
    {"SlashesKept", L"C:/Tools/Vantle.exe", L"C/Tools/Vantle_exe"},
    {"Empty", L"", L""},
    {"Length99", PathOfNameLength(99), NameOf(99)},
    {"Length100UsedWhole", PathOfNameLength(100), NameOf(100)},
    {"Length101LosesLastCharacter", PathOfNameLength(101), NameOf(100)},
    {"Length150KeepsPositions49To148", PathOfNameLength(150), NameOf(150).substr(49, 100)},
}};

class InstanceNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(InstanceNameTest, Derives) {
    const NameCase& c = GetParam();
    EXPECT_EQ(DeriveInstanceName(c.path), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, InstanceNameTest, testing::ValuesIn(NameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InstanceName, Length150DropsTheFinalCharacter) {
    const std::wstring name = NameOf(150);
    const std::wstring derived = DeriveInstanceName(PathOfNameLength(150));
    ASSERT_EQ(derived.size(), 100u);
    EXPECT_EQ(derived.front(), name[49]);
    EXPECT_EQ(derived.back(), name[148]);
    EXPECT_NE(derived, name.substr(50)) << "not simply the last 100 characters";
}

} // namespace

namespace {

TEST(InstanceSign, IsNamedInTheGlobalNamespaceWithTheSessionAndTheInstanceName) {
    EXPECT_EQ(Tarn::Instances::RunningSignName(L"C_Tools_Vantle_exe", 1),
              L"Global\\Tarn.Running.1.C_Tools_Vantle_exe");
    EXPECT_EQ(Tarn::Instances::RunningSignName(L"C_Tools_Vantle_exe", 0),
              L"Global\\Tarn.Running.0.C_Tools_Vantle_exe");
    EXPECT_NE(Tarn::Instances::RunningSignName(L"C_Tools_Vantle_exe", 2),
              Tarn::Instances::RunningSignName(L"C_Tools_Vantle_exe", 12))
        << "each session its own";
}

TEST(InstanceSign, AnotherInstanceRunsOnlyWhenAnExistingSignIsAnAdministratorsOrTheSystems) {
    using Tarn::Instances::SignAnswer;
    struct Case {
        const char* name;
        bool created;
        bool existed;
        bool trusted;
        SignAnswer answer;
    };
    constexpr Case cases[] = {
        {"MadeFresh", true, false, false, SignAnswer::First},
        {"FoundAndMadeByAnAdministrator", true, true, true, SignAnswer::AnotherRuns},
        {"FoundButSomeoneElses", true, true, false, SignAnswer::CannotTell},
        {"Refused", false, false, false, SignAnswer::CannotTell},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tarn::Instances::ReadSign(c.created, c.existed, c.trusted), c.answer) << c.name;
}

// A start waits only for an instance whose own sign says it is ending, and only for the
// time given; a sign that is no administrator's is never read, so no ordinary program can
// make a start wait, nor a running Vantle seem to end.
TEST(InstanceSign, AStartWaitsForAnEndingInstanceOnlyWithinTheTime) {
    using Tarn::Instances::EndingWaitMilliseconds;
    using Tarn::Instances::SignAnswer;
    using Tarn::Instances::SignEnding;
    using Tarn::Instances::SignRunning;
    struct Case {
        const char* name;
        SignAnswer answer;
        std::optional<std::uint8_t> mark;
        std::uint64_t since, now;
        bool waits;
    };
    constexpr std::uint64_t Start = 100000;
    const Case cases[] = {
        {"EndingJustFound", SignAnswer::AnotherRuns, SignEnding, Start, Start, true},
        {"EndingStillWithinTheTime", SignAnswer::AnotherRuns, SignEnding, Start,
         Start + EndingWaitMilliseconds - 1, true},
        {"EndingTimeUp", SignAnswer::AnotherRuns, SignEnding, Start, Start + EndingWaitMilliseconds, false},
        {"EndingLongAfter", SignAnswer::AnotherRuns, SignEnding, Start, Start + 60000, false},
        {"ClockWentBack", SignAnswer::AnotherRuns, SignEnding, Start, Start - 1, false},
        {"Running", SignAnswer::AnotherRuns, SignRunning, Start, Start, false},
        {"AnUnknownMark", SignAnswer::AnotherRuns, std::uint8_t{7}, Start, Start, false},
        {"MarkUnreadable", SignAnswer::AnotherRuns, std::nullopt, Start, Start, false},
        {"GoneNowFirst", SignAnswer::First, SignEnding, Start, Start + 10, false},
        {"SomeoneElsesName", SignAnswer::CannotTell, SignEnding, Start, Start, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tarn::Instances::WaitsForTheEndingInstance(c.answer, c.mark, c.since, c.now), c.waits)
            << c.name;
}

} // namespace
