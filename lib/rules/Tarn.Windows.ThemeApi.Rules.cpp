#include "Tarn.Windows.ThemeApi.Rules.h"

#include <array>

namespace Tarn::Windows::ThemeApi {

bool IsWindowsBuildAtLeast(const OsVersion& version, std::uint32_t build) {
    return version.major > 10 || (version.major == 10 && version.minor == 0 && version.build >= build);
}

bool IsDarkModeBuild(const OsVersion& version) {
    // Known builds newest first; the last entry is the first build with the dark app theme.
    constexpr std::array<std::uint32_t, 9> builds{20348, 19045, 19044, 19043, 19042,
                                                  19041, 18363, 18362, 17763};
    for (std::uint32_t build : builds) {
        if (IsWindowsBuildAtLeast(version, build))
            return true;
    }
    return false;
}

bool ShouldOptIn(const OsVersion& version) {
    return version.major == 10 && version.minor == 0 && IsDarkModeBuild(version);
}

AllowDarkModeForm FormForBuild(std::uint32_t build) {
    return build < ModeFormBuild ? AllowDarkModeForm::Boolean : AllowDarkModeForm::Mode;
}

PreferredAppMode MenuMode(std::optional<std::uint32_t> systemUsesLightTheme, bool highContrast) {
    if (highContrast)
        return PreferredAppMode::Default;
    if (!systemUsesLightTheme)
        return PreferredAppMode::AllowDark;
    return *systemUsesLightTheme == 0 ? PreferredAppMode::ForceDark : PreferredAppMode::ForceLight;
}

bool AllowDarkForMenu(std::optional<std::uint32_t> systemUsesLightTheme, bool highContrast) {
    const PreferredAppMode mode = MenuMode(systemUsesLightTheme, highContrast);
    return mode == PreferredAppMode::AllowDark || mode == PreferredAppMode::ForceDark;
}

} // namespace Tarn::Windows::ThemeApi
