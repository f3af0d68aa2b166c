#pragma once
// Opts the process in to the system's dark app theme, so that what the system draws for
// it, such as popup menus, follows the user's choice. The theme library offers the calls
// only as unnamed exports, by ordinal.
#include "Tarn.Windows.ThemeApi.Rules.h"

#include <windows.h>

namespace Tarn::Windows::ThemeApi {

// Against the version the system reports to this process.
bool IsWindowsBuildAtLeast(std::uint32_t build);
bool IsDarkModeBuild();

// Calls the opt-in export in whichever form was found; nothing when none was.
void SetAppDarkModeAllowed(bool allow);

// Windows' own mode as the registry holds it (SystemUsesLightTheme under HKCU's
// Themes\Personalize); none when the value is missing or not a number.
std::optional<std::uint32_t> ReadSystemUsesLightTheme();
bool HighContrastOn();
// Gives the opt-in the mode the menu follows now (MenuMode), when it was found: at the
// opt-in, and again whenever the system's mode or high contrast may have changed.
void FollowSystemMode();

// The opt-in for a given version and theme library; the module's initialisation passes
// the reported version and the system's own library.
void OptInDarkAppMode(const OsVersion& version, const wchar_t* library, DWORD loadFlags);
void OptInDarkAppMode();

void Initialize();
void Finalize();

} // namespace Tarn::Windows::ThemeApi
