#include "Tarn.Windows.KernelObjects.h"

#include <aclapi.h>
#include <sddl.h>

namespace Tarn::Windows::KernelObjects {

AdministratorsOnly::AdministratorsOnly() {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // Protected, so nothing is inherited into the list.
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"O:BAD:P(A;;GA;;;BA)(A;;GA;;;SY)",
                                                             SDDL_REVISION_1, &descriptor, nullptr))
        descriptor_.reset(descriptor);
    attributes_ = {
        .nLength = sizeof attributes_, .lpSecurityDescriptor = descriptor, .bInheritHandle = FALSE};
}

std::optional<std::wstring> OwnerOf(HANDLE object) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                        nullptr, &descriptor) != ERROR_SUCCESS)
        return std::nullopt;
    const UniqueHandle<HLOCAL, LocalFree> ownedDescriptor(descriptor);
    if (!owner)
        return std::wstring();
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(owner, &text))
        return std::nullopt;
    const UniqueHandle<HLOCAL, LocalFree> ownedText(text);
    return std::wstring(text);
}

bool HasTrustedOwner(HANDLE object) {
    return IsTrustedOwner(OwnerOf(object).value_or(L""));
}

} // namespace Tarn::Windows::KernelObjects
