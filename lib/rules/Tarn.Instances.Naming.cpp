#include "Tarn.Instances.Naming.h"

#include "Tarn.Text.h"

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

std::wstring RunningSignName(std::wstring_view instanceName, std::uint32_t session) {
    return L"Global\\Tarn.Running." + Text::Decimal(session) + L"." + std::wstring(instanceName);
}

SignAnswer ReadSign(bool created, bool alreadyExisted, bool trustedOwner) {
    if (!created)
        return SignAnswer::CannotTell;
    if (!alreadyExisted)
        return SignAnswer::First;
    return trustedOwner ? SignAnswer::AnotherRuns : SignAnswer::CannotTell;
}

bool WaitsForTheEndingInstance(SignAnswer answer, std::optional<std::uint8_t> mark, std::uint64_t since,
                               std::uint64_t now) {
    // A clock that went back wraps to a long time, which gives no more time.
    return answer == SignAnswer::AnotherRuns && mark == SignEnding && now - since < EndingWaitMilliseconds;
}

} // namespace Tarn::Instances
