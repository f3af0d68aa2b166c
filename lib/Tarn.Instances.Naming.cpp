#include "Tarn.Instances.Naming.h"

namespace Tarn::Instances {

std::wstring DeriveInstanceName(std::wstring_view executablePath) {
    std::wstring name;
    name.reserve(executablePath.size());
    for (wchar_t c : executablePath) {
        if (c == L'.' || c == L'\\')
            name.push_back(L'_');
        else if (c != L':')
            name.push_back(c);
    }
    if (name.size() > InstanceNameLimit) {
        // The window starts one character early and so drops the final character: other
        // programs already name their semaphores this way.
        name = name.substr(name.size() - InstanceNameLimit - 1, InstanceNameLimit);
    }
    return name;
}

} // namespace Tarn::Instances
