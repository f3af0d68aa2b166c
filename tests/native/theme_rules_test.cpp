#include "Tarn.Windows.ThemeApi.Rules.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace Tarn::Windows::ThemeApi;

namespace {

struct VersionCase {
    const char* name;
    OsVersion version;
    bool darkModeBuild;
    bool optIn;
};

const std::array<VersionCase, 12> VersionCases{{
    {"Windows8_1", {6, 3, 9600}, false, false},
    {"Major9", {9, 9, 99999}, false, false},
    {"Build17762", {10, 0, 17762}, false, false},
    {"Build17763", {10, 0, 17763}, true, true},
    {"Build18361", {10, 0, 18361}, true, true},
    {"Build18362", {10, 0, 18362}, true, true},
    {"Build19045", {10, 0, 19045}, true, true},
    {"Build22631", {10, 0, 22631}, true, true},
    {"Minor1", {10, 1, 30000}, false, false},
    {"Major11", {11, 0, 0}, true, false},
    {"BuildAbove2To31IsUnsigned", {10, 0, 0x80000001u}, true, true},
    {"Build0", {10, 0, 0}, false, false},
}};

class ThemeVersionTest : public testing::TestWithParam<VersionCase> {};

TEST_P(ThemeVersionTest, DecidesTheOptIn) {
    const VersionCase& c = GetParam();
    EXPECT_EQ(IsDarkModeBuild(c.version), c.darkModeBuild);
    EXPECT_EQ(ShouldOptIn(c.version), c.optIn);
}

INSTANTIATE_TEST_SUITE_P(Versions, ThemeVersionTest, testing::ValuesIn(VersionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThemeVersion, BuildAtLeastComparesUnsigned) {
    EXPECT_TRUE(IsWindowsBuildAtLeast({10, 0, 0xFFFFFFFFu}, 0x80000000u));
    EXPECT_FALSE(IsWindowsBuildAtLeast({10, 0, 0x7FFFFFFFu}, 0x80000000u));
    EXPECT_TRUE(IsWindowsBuildAtLeast({12, 5, 0}, 0xFFFFFFFFu)) << "any major above 10 qualifies";
    EXPECT_FALSE(IsWindowsBuildAtLeast({10, 2, 0xFFFFFFFFu}, 1)) << "10.x needs minor 0";
}

TEST(ThemeVersion, FormFollowsTheBuild) {
    EXPECT_EQ(FormForBuild(17763), AllowDarkModeForm::Boolean);
    EXPECT_EQ(FormForBuild(18361), AllowDarkModeForm::Boolean);
    EXPECT_EQ(FormForBuild(18362), AllowDarkModeForm::Mode);
    EXPECT_EQ(FormForBuild(22631), AllowDarkModeForm::Mode);
    EXPECT_EQ(FormForBuild(0x80000000u), AllowDarkModeForm::Mode);
}

} // namespace

namespace {

// The tray menu follows Windows' own mode, not the apps'; high contrast always wins.
struct MenuModeCase {
    const char* name;
    std::optional<std::uint32_t> systemUsesLightTheme;
    bool highContrast;
    PreferredAppMode mode;
    bool allowDark; // the Boolean form's
};

const std::array<MenuModeCase, 8> MenuModeCases{{
    {"DarkSystem", 0u, false, PreferredAppMode::ForceDark, true},
    {"LightSystem", 1u, false, PreferredAppMode::ForceLight, false},
    {"AnyOtherNumberIsLight", 7u, false, PreferredAppMode::ForceLight, false},
    {"NoValueFollowsTheApps", std::nullopt, false, PreferredAppMode::AllowDark, true},
    {"HighContrastOverDark", 0u, true, PreferredAppMode::Default, false},
    {"HighContrastOverLight", 1u, true, PreferredAppMode::Default, false},
    {"HighContrastWithoutValue", std::nullopt, true, PreferredAppMode::Default, false},
    {"LargestNumber", 0xFFFFFFFFu, false, PreferredAppMode::ForceLight, false},
}};

class MenuModeTest : public testing::TestWithParam<MenuModeCase> {};

TEST_P(MenuModeTest, FollowsWindowsOwnModeAndHighContrastWins) {
    const MenuModeCase& c = GetParam();
    EXPECT_EQ(MenuMode(c.systemUsesLightTheme, c.highContrast), c.mode);
    EXPECT_EQ(AllowDarkForMenu(c.systemUsesLightTheme, c.highContrast), c.allowDark);
}

INSTANTIATE_TEST_SUITE_P(Rows, MenuModeTest, testing::ValuesIn(MenuModeCases),
                         [](const testing::TestParamInfo<MenuModeCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
