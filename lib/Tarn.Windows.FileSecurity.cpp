#include "Tarn.Windows.FileSecurity.h"

#include "Tarn.Handles.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

namespace Tarn::Windows::FileSecurity {

std::optional<std::wstring> DescriptorOf(const std::wstring& path) {
    constexpr SECURITY_INFORMATION parts = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, parts, nullptr, nullptr, nullptr, nullptr, &descriptor) !=
        ERROR_SUCCESS)
        return std::nullopt;
    const UniqueHandle<HLOCAL, LocalFree> ownedDescriptor(descriptor);
    wchar_t* sddl = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, parts, &sddl, nullptr))
        return std::nullopt;
    const UniqueHandle<HLOCAL, LocalFree> ownedText(sddl);
    return std::wstring(sddl);
}

} // namespace Tarn::Windows::FileSecurity
