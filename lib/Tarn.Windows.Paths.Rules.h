#pragma once
// Spellings of Windows paths, without asking the file system.
#include <string>
#include <string_view>

namespace Tarn::Windows::Paths {

// The path GetFinalPathNameByHandleW reports, in the form programs usually show and
// compare: "\\?\C:\x" becomes "C:\x" and "\\?\UNC\server\share\x" becomes
// "\\server\share\x". Any other path comes back as it is.
std::wstring WithoutVerbatimPrefix(std::wstring_view path);

} // namespace Tarn::Windows::Paths
