#include "Tarn.Windows.KernelObjects.Rules.h"

#include "Tarn.Windows.WellKnownSids.h"

namespace Tarn::Windows::KernelObjects {

bool IsTrustedOwner(std::wstring_view ownerSid) {
    return ownerSid == WellKnownSids::Administrators || ownerSid == WellKnownSids::System;
}

} // namespace Tarn::Windows::KernelObjects
