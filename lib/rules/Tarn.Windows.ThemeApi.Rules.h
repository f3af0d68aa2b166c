#pragma once
// When the process may opt in to the dark app theme, and which form of the opt-in call
// the system's theme library has on a given build.
#include <cstdint>
#include <optional>

namespace Tarn::Windows::ThemeApi {

struct OsVersion {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;
};

// The first build whose theme library takes a mode instead of a Boolean.
inline constexpr std::uint32_t ModeFormBuild = 18362;

enum class AllowDarkModeForm { Boolean, Mode };

bool IsWindowsBuildAtLeast(const OsVersion& version, std::uint32_t build);
bool IsDarkModeBuild(const OsVersion& version);
bool ShouldOptIn(const OsVersion& version);
AllowDarkModeForm FormForBuild(std::uint32_t build);

// The modes the mode form takes.
enum class PreferredAppMode : int { Default = 0, AllowDark = 1, ForceDark = 2, ForceLight = 3 };

// The mode the tray menu is drawn in: that of Windows itself, the one the taskbar and the
// notification area's own menus use (SystemUsesLightTheme: 0 dark, else light), not the
// apps' mode. A high-contrast theme always wins: the system's own colours. Without the
// value (builds before it existed), the apps' mode, as the opt-in alone gives.
PreferredAppMode MenuMode(std::optional<std::uint32_t> systemUsesLightTheme, bool highContrast);
// The same for the Boolean form, which can only allow the apps' mode or not.
bool AllowDarkForMenu(std::optional<std::uint32_t> systemUsesLightTheme, bool highContrast);

} // namespace Tarn::Windows::ThemeApi
