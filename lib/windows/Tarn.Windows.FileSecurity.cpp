#include "Tarn.Windows.FileSecurity.h"

#include "Tarn.Windows.Handles.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

namespace Tarn::Windows::FileSecurity {
namespace {

constexpr SECURITY_INFORMATION Parts = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;

std::optional<std::wstring> AsSddl(const LocalMemory<PSECURITY_DESCRIPTOR>& descriptor) {
    LocalMemory<wchar_t*> sddl;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor.get(), SDDL_REVISION_1, Parts,
                                                              sddl.put(), nullptr))
        return std::nullopt;
    return std::wstring(sddl.get());
}

} // namespace

std::optional<std::wstring> DescriptorOf(const std::wstring& path) {
    LocalMemory<PSECURITY_DESCRIPTOR> descriptor;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, Parts, nullptr, nullptr, nullptr, nullptr,
                              descriptor.put()) != ERROR_SUCCESS)
        return std::nullopt;
    return AsSddl(descriptor);
}

std::optional<std::wstring> DescriptorOfOpenFile(HANDLE file) {
    LocalMemory<PSECURITY_DESCRIPTOR> descriptor;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, Parts, nullptr, nullptr, nullptr, nullptr, descriptor.put()) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return AsSddl(descriptor);
}

} // namespace Tarn::Windows::FileSecurity
