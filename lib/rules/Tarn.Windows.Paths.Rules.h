#pragma once
// Spellings of Windows paths, without asking the file system.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Tarn::Windows::Paths {

// The path GetFinalPathNameByHandleW reports, in the form programs usually show and
// compare: "\\?\C:\x" becomes "C:\x" and "\\?\UNC\server\share\x" becomes
// "\\server\share\x". Any other path comes back as it is.
std::wstring WithoutVerbatimPrefix(std::wstring_view path);

// Whether two Windows paths name the same file: the comparison ignores case.
bool SamePath(std::wstring_view a, std::wstring_view b);

// The last part of a path, after its last backslash or slash; the whole of a bare name.
std::wstring_view FileNameOf(std::wstring_view path);

// Whether a process listed with the image name listedName may run the file at path, so
// that its image is worth opening: the same file name but for letter case, or a short
// (8.3) name, which may be any file's. Opening every process's image would let one on an
// unreachable share hold up the caller.
bool MayRunFile(std::wstring_view listedName, std::wstring_view path);

// The root of a drive-letter path as GetDriveTypeW takes it: "C:\" for "C:\x" and
// "\\?\C:\x". Nothing for every other form: a share ("\\server\share\x", "\\?\UNC\",
// WebDAV's "\\server@SSL\"), a device or volume path, a URL, a relative path.
std::optional<std::wstring> DriveRootOf(std::wstring_view path);

// Whether the file of another process's image, at the path the system reports, may be
// opened to compare it with a file of this machine. Opening a file on another machine
// hands it this account's network credentials, and a server that stalls holds the
// caller, so only a drive-letter path on a drive of this machine is opened.
// isLocalDrive: whether the drive of a root is fixed or removable (not a mapped share,
// not a CD, not unknown); asked only for a drive-letter path.
bool MayOpenImageAt(std::wstring_view path,
                    const std::function<bool(const std::wstring& root)>& isLocalDrive);

} // namespace Tarn::Windows::Paths
