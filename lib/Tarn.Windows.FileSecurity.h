#pragma once
// A file's or folder's owner and access list, in SDDL, for the rules in
// Tarn.Windows.FileSecurity.Rules.
#include "Tarn.Windows.FileSecurity.Rules.h"

#include <optional>
#include <string>

namespace Tarn::Windows::FileSecurity {

std::optional<std::wstring> DescriptorOf(const std::wstring& path);

} // namespace Tarn::Windows::FileSecurity
