#pragma once
// Spellings of Windows paths, without asking the file system.
#include <string>
#include <string_view>

namespace Tarn::Windows::Paths {

// The path GetFinalPathNameByHandleW reports, in the form programs usually show and
// compare: "\\?\C:\x" becomes "C:\x" and "\\?\UNC\server\share\x" becomes
// "\\server\share\x". Any other path comes back as it is.
std::wstring WithoutVerbatimPrefix(std::wstring_view path);

// The last part of a path, after its last backslash or slash; the whole of a bare name.
std::wstring_view FileNameOf(std::wstring_view path);

// Whether a process listed with the image name listedName may run the file at path, so
// that its image is worth opening: the same file name but for letter case, or a short
// (8.3) name, which may be any file's. Opening every process's image would let one on an
// unreachable share hold up the caller.
bool MayRunFile(std::wstring_view listedName, std::wstring_view path);

} // namespace Tarn::Windows::Paths
