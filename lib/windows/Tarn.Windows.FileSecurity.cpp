#include "Tarn.Windows.FileSecurity.h"

#include "Tarn.Handles.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

namespace Tarn::Windows::FileSecurity {
namespace {

constexpr SECURITY_INFORMATION Parts = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;

std::optional<std::wstring> AsSddl(PSECURITY_DESCRIPTOR descriptor) {
    const UniqueHandle<HLOCAL, LocalFree> ownedDescriptor(descriptor);
    wchar_t* sddl = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, Parts, &sddl,
                                                              nullptr))
        return std::nullopt;
    const UniqueHandle<HLOCAL, LocalFree> ownedText(sddl);
    return std::wstring(sddl);
}

} // namespace

std::optional<std::wstring> DescriptorOf(const std::wstring& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, Parts, nullptr, nullptr, nullptr, nullptr,
                              &descriptor) != ERROR_SUCCESS)
        return std::nullopt;
    return AsSddl(descriptor);
}

std::optional<std::wstring> DescriptorOfOpenFile(HANDLE file) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, Parts, nullptr, nullptr, nullptr, nullptr, &descriptor) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return AsSddl(descriptor);
}

} // namespace Tarn::Windows::FileSecurity
