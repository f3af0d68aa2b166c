#include "Tarn.Windows.Shell.Rules.h"

#include <algorithm>

namespace Tarn::Windows::Shell {

void PendingOpenings::Requested(const std::wstring& target, std::uint64_t now) {
    Opened(target);
    waiting_.push_back({target, now});
}

void PendingOpenings::Opened(const std::wstring& target) {
    std::erase_if(waiting_, [&](const Entry& entry) { return entry.target == target; });
}

bool PendingOpenings::Unreached(const std::wstring& target, std::uint64_t now) {
    const auto entry = std::ranges::find(waiting_, target, &Entry::target);
    if (entry == waiting_.end())
        return false;
    if (now - entry->latestRequest < GiveUpMilliseconds)
        return false;
    waiting_.erase(entry);
    return true;
}

std::vector<std::wstring> PendingOpenings::Waiting() const {
    std::vector<std::wstring> targets;
    for (const Entry& entry : waiting_)
        targets.push_back(entry.target);
    return targets;
}

} // namespace Tarn::Windows::Shell
