#include "Tarn.Windows.KernelObjects.h"

#include <aclapi.h>
#include <sddl.h>

namespace Tarn::Windows::KernelObjects {

AdministratorsOnly::AdministratorsOnly() {
    // Protected, so nothing is inherited into the list. A refusal leaves it empty.
    ConvertStringSecurityDescriptorToSecurityDescriptorW(L"O:BAD:P(A;;GA;;;BA)(A;;GA;;;SY)", SDDL_REVISION_1,
                                                         descriptor_.put(), nullptr);
    attributes_ = {
        .nLength = sizeof attributes_, .lpSecurityDescriptor = descriptor_.get(), .bInheritHandle = FALSE};
}

std::optional<std::wstring> OwnerOf(HANDLE object) {
    PSID owner = nullptr; // within the descriptor
    LocalMemory<PSECURITY_DESCRIPTOR> descriptor;
    if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                        nullptr, descriptor.put()) != ERROR_SUCCESS)
        return std::nullopt;
    if (!owner)
        return std::wstring();
    LocalMemory<wchar_t*> text;
    if (!ConvertSidToStringSidW(owner, text.put()))
        return std::nullopt;
    return std::wstring(text.get());
}

bool HasTrustedOwner(HANDLE object) {
    return IsTrustedOwner(OwnerOf(object).value_or(L""));
}

} // namespace Tarn::Windows::KernelObjects
