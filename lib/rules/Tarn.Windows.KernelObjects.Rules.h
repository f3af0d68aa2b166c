#pragma once
// Which named kernel objects count as the program's own. Vantle runs elevated, and any
// program of the session can create a name first; only an administrator or the system
// can make Administrators or SYSTEM the owner of what it creates.
#include <string_view>

namespace Tarn::Windows::KernelObjects {

// ownerSid: the object's owner as text; empty when it has none.
bool IsTrustedOwner(std::wstring_view ownerSid);

} // namespace Tarn::Windows::KernelObjects
