#include "Tarn.Windows.ThemeApi.h"

#include "Tarn.Handles.h"

namespace Tarn::Windows::ThemeApi {
namespace {

// Ordinals of uxtheme.dll.
constexpr WORD RefreshPolicyOrdinal = 104;
constexpr WORD AllowDarkModeOrdinal = 135;
constexpr WORD FlushMenuThemesOrdinal = 136;         // optional: menus drop the theme they cached
constexpr WORD RequiredOrdinals[] = {133, 137, 132}; // looked up only: the opt-in needs them present

using AllowDarkModeForApp = BOOL(WINAPI*)(BOOL allow); // builds before 18362
using SetPreferredAppMode = int(WINAPI*)(int mode);    // from build 18362 on
using RefreshImmersivePolicyState = void(WINAPI*)();
using FlushMenuThemes = void(WINAPI*)();

constexpr BOOL AllBitsTrue = -1;
constexpr int AllowDarkMode = 1;
constexpr int DefaultMode = 0;

UniqueHandle<HMODULE, FreeLibrary> Library;
AllowDarkModeForApp BooleanForm = nullptr;
SetPreferredAppMode ModeForm = nullptr;
RefreshImmersivePolicyState RefreshPolicy = nullptr;
FlushMenuThemes FlushMenus = nullptr;
bool OptedIn = false;

FARPROC Export(WORD ordinal) {
    return GetProcAddress(Library.get(), MAKEINTRESOURCEA(ordinal));
}

template <typename Function> Function As(FARPROC address) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

OsVersion ReportedVersion() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    // The manifest declares Windows 10, so this is the true version, not a compatibility one.
    GetVersionExW(&info);
    return {info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber};
}

} // namespace

bool IsWindowsBuildAtLeast(std::uint32_t build) {
    return ThemeApi::IsWindowsBuildAtLeast(ReportedVersion(), build);
}

bool IsDarkModeBuild() {
    return ThemeApi::IsDarkModeBuild(ReportedVersion());
}

void SetAppDarkModeAllowed(bool allow) {
    if (BooleanForm)
        BooleanForm(allow ? AllBitsTrue : FALSE);
    else if (ModeForm)
        ModeForm(allow ? AllowDarkMode : DefaultMode);
}

std::optional<std::uint32_t> ReadSystemUsesLightTheme() {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"SystemUsesLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

bool HighContrastOn() {
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

void FollowSystemMode() {
    if (!OptedIn)
        return;
    const std::optional<std::uint32_t> light = ReadSystemUsesLightTheme();
    const bool highContrast = HighContrastOn();
    if (BooleanForm)
        BooleanForm(AllowDarkForMenu(light, highContrast) ? AllBitsTrue : FALSE);
    else if (ModeForm)
        ModeForm(static_cast<int>(MenuMode(light, highContrast)));
    RefreshPolicy();
    if (FlushMenus)
        FlushMenus();
}

void OptInDarkAppMode(const OsVersion& version, const wchar_t* library, DWORD loadFlags) {
    if (!ShouldOptIn(version))
        return;
    Library.reset(LoadLibraryExW(library, nullptr, loadFlags));
    if (!Library)
        return;
    bool allPresent = true;
    for (WORD ordinal : RequiredOrdinals)
        allPresent = Export(ordinal) != nullptr && allPresent;
    RefreshPolicy = As<RefreshImmersivePolicyState>(Export(RefreshPolicyOrdinal));
    const FARPROC allowDarkMode = Export(AllowDarkModeOrdinal);
    if (FormForBuild(version.build) == AllowDarkModeForm::Boolean)
        BooleanForm = As<AllowDarkModeForApp>(allowDarkMode);
    else
        ModeForm = As<SetPreferredAppMode>(allowDarkMode);
    if (!allPresent || !RefreshPolicy || !allowDarkMode)
        return;
    FlushMenus = As<FlushMenuThemes>(Export(FlushMenuThemesOrdinal));
    OptedIn = true;
    FollowSystemMode();
}

void OptInDarkAppMode() {
    // Only the system's own copy: never one planted beside the program or in the current folder.
    OptInDarkAppMode(ReportedVersion(), L"uxtheme.dll", LOAD_LIBRARY_SEARCH_SYSTEM32);
}

void Initialize() {
    OptInDarkAppMode();
}

void Finalize() {
    BooleanForm = nullptr;
    ModeForm = nullptr;
    RefreshPolicy = nullptr;
    FlushMenus = nullptr;
    OptedIn = false;
    Library.reset();
}

} // namespace Tarn::Windows::ThemeApi
