// The dark app theme opt-in against theme libraries of the tests' own and Wine's own.
#include "Tarn.Windows.ThemeApi.h"
#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace Tarn::Windows::ThemeApi;

namespace {

std::wstring Fixture(const wchar_t* variant) {
    return TestSupport::BuildFolder() + L"\\fake_uxtheme_" + variant + L".dll";
}

std::string CallsOf(const std::wstring& path) {
    HMODULE loaded = GetModuleHandleW(path.c_str());
    if (!loaded)
        return "<not loaded>";
    using CallsFn = const char* (*)();
    auto calls = reinterpret_cast<CallsFn>(reinterpret_cast<void*>(GetProcAddress(loaded, "FixtureCalls")));
    return calls ? calls() : "<no FixtureCalls>";
}

constexpr wchar_t PersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Sets SystemUsesLightTheme to a number, or removes it with none.
void SetSystemMode(std::optional<DWORD> light) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, PersonalizeKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    if (light)
        RegSetValueExW(key, L"SystemUsesLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*light),
                       sizeof *light);
    else
        RegDeleteValueW(key, L"SystemUsesLightTheme");
    RegCloseKey(key);
}

class ThemeApiTest : public testing::Test {
protected:
    void SetUp() override { saved_ = ReadSystemUsesLightTheme(); }
    void TearDown() override {
        Finalize();
        SetSystemMode(saved_);
    }

private:
    std::optional<std::uint32_t> saved_;
};

TEST_F(ThemeApiTest, BeforeBuild18362TheBooleanFormGetsAllBitsTrueThen104) {
    SetSystemMode(std::nullopt);
    const std::wstring path = Fixture(L"all");
    OptInDarkAppMode({10, 0, 18361}, path.c_str(), 0);
    EXPECT_EQ(CallsOf(path), "135:-1;104;");
}

TEST_F(ThemeApiTest, FromBuild18362TheModeFormGets1Then104) {
    SetSystemMode(std::nullopt); // no system mode to follow: the apps'
    const std::wstring path = Fixture(L"all");
    OptInDarkAppMode({10, 0, 18362}, path.c_str(), 0);
    EXPECT_EQ(CallsOf(path), "135:1;104;");
}

TEST_F(ThemeApiTest, ReadsWindowsOwnModeFromTheRegistry) {
    SetSystemMode(0);
    EXPECT_EQ(ReadSystemUsesLightTheme(), 0u);
    SetSystemMode(1);
    EXPECT_EQ(ReadSystemUsesLightTheme(), 1u);
    SetSystemMode(std::nullopt);
    EXPECT_EQ(ReadSystemUsesLightTheme(), std::nullopt);
    // A value of another type is no mode.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, PersonalizeKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    RegSetValueExW(key, L"SystemUsesLightTheme", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"0"),
                   2 * sizeof(wchar_t));
    RegCloseKey(key);
    EXPECT_EQ(ReadSystemUsesLightTheme(), std::nullopt);
    // Wine's default theme is not high contrast.
    EXPECT_FALSE(HighContrastOn());
}

TEST_F(ThemeApiTest, TheMenuFollowsWindowsOwnModeAtTheOptInAndAfterItChanges) {
    const std::wstring path = Fixture(L"all");
    SetSystemMode(0); // the taskbar dark, whatever the apps' mode
    OptInDarkAppMode({10, 0, 19045}, path.c_str(), 0);
    EXPECT_EQ(CallsOf(path), "135:2;104;");
    SetSystemMode(1);
    FollowSystemMode();
    EXPECT_EQ(CallsOf(path), "135:2;104;135:3;104;");
}

TEST_F(ThemeApiTest, TheBooleanFormIsAllowedDarkOnlyWhileWindowsIsDark) {
    const std::wstring path = Fixture(L"all");
    SetSystemMode(1);
    OptInDarkAppMode({10, 0, 17763}, path.c_str(), 0);
    SetSystemMode(0);
    FollowSystemMode();
    EXPECT_EQ(CallsOf(path), "135:0;104;135:-1;104;");
}

TEST_F(ThemeApiTest, WithoutTheOptInFollowingTheModeCallsNothing) {
    const std::wstring path = Fixture(L"all");
    OptInDarkAppMode({10, 0, 17762}, path.c_str(), 0); // too old: nothing loaded
    FollowSystemMode();
    EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr);
}

TEST_F(ThemeApiTest, OlderOrOtherVersionsLoadNothing) {
    const std::wstring path = Fixture(L"all");
    for (OsVersion version : {OsVersion{10, 0, 17762}, OsVersion{6, 3, 9600}, OsVersion{11, 0, 30000}}) {
        OptInDarkAppMode(version, path.c_str(), 0);
        EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr) << version.major << "." << version.build;
    }
}

TEST_F(ThemeApiTest, ALibraryLackingAnyOrdinalGetsNoCallAndStaysLoadedUntilFinalisation) {
    for (const wchar_t* missing : {L"104", L"132", L"133", L"135", L"137"}) {
        const std::wstring path = Fixture(missing);
        SCOPED_TRACE(testing::PrintToString(path));
        OptInDarkAppMode({10, 0, 19045}, path.c_str(), 0);
        EXPECT_EQ(CallsOf(path), "");
        SetAppDarkModeAllowed(true); // whatever form was found may still be called later
        Finalize();
        EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr);
    }
}

TEST_F(ThemeApiTest, SystemLibraryWithoutTheOrdinalsIsLoadedFromSystem32AndLeftUncalled) {
    // Wine's own uxtheme has none of the ordinals; this must neither fail nor call anything.
    OptInDarkAppMode({10, 0, 19045}, L"uxtheme.dll", LOAD_LIBRARY_SEARCH_SYSTEM32);
    HMODULE system = GetModuleHandleW(L"uxtheme.dll");
    ASSERT_NE(system, nullptr);
    wchar_t path[MAX_PATH]{};
    GetModuleFileNameW(system, path, MAX_PATH);
    EXPECT_NE(std::wstring(path).find(L"system32"), std::wstring::npos)
        << testing::PrintToString(std::wstring(path));
    SetAppDarkModeAllowed(true);
}

TEST_F(ThemeApiTest, ReportedVersionWithoutAWindows10ManifestIsNotADarkModeBuild) {
    // This test program declares no Windows 10 support, so the system reports an older version.
    EXPECT_FALSE(IsDarkModeBuild());
    EXPECT_FALSE(IsWindowsBuildAtLeast(17763));
}

} // namespace
