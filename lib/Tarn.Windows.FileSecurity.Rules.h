#pragma once
// Who can change a file or folder, judged from its security descriptor in SDDL.
//
// An elevated program that starts at logon from a file a non-administrator can replace
// hands administrator rights to whoever replaces it. So the file, and the folder it lies
// in, must let nobody but Administrators, SYSTEM and TrustedInstaller write, append,
// delete, delete children, change permissions or take ownership.
#include <string>
#include <string_view>

namespace Tarn::Windows::FileSecurity {

struct Verdict {
    bool safe = false;
    std::wstring reason; // who else may change it, when not safe
};

// sddl: the owner and the discretionary access list, as
// ConvertSecurityDescriptorToStringSecurityDescriptor writes them.
Verdict OnlyAdministratorsCanChange(std::wstring_view sddl);

} // namespace Tarn::Windows::FileSecurity
