#include "Tarn.Windows.KernelObjects.Rules.h"

namespace Tarn::Windows::KernelObjects {

bool IsTrustedOwner(std::wstring_view ownerSid) {
    return ownerSid == AdministratorsSid || ownerSid == SystemSid;
}

} // namespace Tarn::Windows::KernelObjects
