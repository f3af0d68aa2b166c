#pragma once
// A file's or folder's owner and access list, in SDDL, for the rules in
// Tarn.Windows.FileSecurity.Rules.
#include "Tarn.Windows.FileSecurity.Rules.h"

#include <windows.h>

#include <optional>
#include <string>

namespace Tarn::Windows::FileSecurity {

std::optional<std::wstring> DescriptorOf(const std::wstring& path);

// The same of a file already open (with READ_CONTROL), so that what is judged is what is
// read.
std::optional<std::wstring> DescriptorOfOpenFile(HANDLE file);

} // namespace Tarn::Windows::FileSecurity
