#pragma once
// Derives the single-instance name from an executable path. Every build of every program
// using Tarn.Instances derives the same name, so the rule stays exactly as it is.
#include <cstddef>
#include <string>
#include <string_view>

namespace Tarn::Instances {

inline constexpr std::size_t InstanceNameLimit = 100;

std::wstring DeriveInstanceName(std::wstring_view executablePath);

} // namespace Tarn::Instances
