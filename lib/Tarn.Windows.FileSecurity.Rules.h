#pragma once
// Who can change a file or folder, judged from its security descriptor in SDDL.
//
// An elevated program that starts at logon from a file a non-administrator can replace
// hands administrator rights to whoever replaces it. So the file, and the folder it lies
// in, must let nobody but Administrators, SYSTEM and TrustedInstaller write, append,
// delete, delete children, change permissions or take ownership.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tarn::Windows::FileSecurity {

struct Verdict {
    bool safe = false;
    std::wstring reason; // who else may change it, when not safe
};

// sddl: the owner and the discretionary access list, as
// ConvertSecurityDescriptorToStringSecurityDescriptor writes them.
Verdict OnlyAdministratorsCanChange(std::wstring_view sddl);

// The folder a path lies in: "C:\\Tools" for "C:\\Tools\\Vantle.exe", "C:\\" for "C:\\Vantle.exe",
// "\\\\server\\share\\" for a file in a share's root; empty for a path of no folder.
std::wstring FolderOf(std::wstring_view path);

// The path, then each folder above it up to its volume's root.
std::vector<std::wstring> FolderChain(std::wstring_view path);

struct Link {
    std::wstring path;
    std::optional<std::wstring> sddl; // nothing when it could not be read
};

// Whether anyone but an administrator could replace the file at chain's front, given the
// descriptors of FolderChain(its real path): nobody else may own or change the file or
// its folder, nor own, delete, re-permission or take any folder above, nor delete from
// any of the folders what lies in them. A junction on the way is no concern: the chain is
// that of the file's real path, which is what gets started.
Verdict ChainIsSafe(std::span<const Link> chain);

} // namespace Tarn::Windows::FileSecurity
