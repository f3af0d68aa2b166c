#pragma once
// When the process may opt in to the dark app theme, and which form of the opt-in call
// the system's theme library has on a given build.
#include <cstdint>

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

} // namespace Tarn::Windows::ThemeApi
