#pragma once
// Named kernel objects that only Administrators and SYSTEM can open, owned by
// Administrators, and the test whether an object found under a name is such a one.
#include "Tarn.Windows.KernelObjects.Rules.h"

#include "Tarn.Handles.h"
#include "Tarn.Windows.Handles.h"

#include <windows.h>

#include <optional>
#include <string>

namespace Tarn::Windows::KernelObjects {

using KernelHandle = UniqueHandle<HANDLE, CloseHandle>;

// Security attributes for a new object: owner Administrators, full access for
// Administrators and SYSTEM only. get() is null when the system refused the descriptor,
// and then nothing should be created.
class AdministratorsOnly {
public:
    AdministratorsOnly();
    SECURITY_ATTRIBUTES* get() { return descriptor_ ? &attributes_ : nullptr; }

private:
    LocalMemory<PSECURITY_DESCRIPTOR> descriptor_;
    SECURITY_ATTRIBUTES attributes_{};
};

// The object's owner as SID text; empty when it has none, nothing when it cannot be read.
std::optional<std::wstring> OwnerOf(HANDLE object);

// Whether object is owned by Administrators or SYSTEM, so another program cannot have
// made it.
bool HasTrustedOwner(HANDLE object);

} // namespace Tarn::Windows::KernelObjects
