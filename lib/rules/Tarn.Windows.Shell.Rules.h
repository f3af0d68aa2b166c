#pragma once
// What the opening thread does with targets the desktop shell could not open yet.
//
// The program runs elevated; what it started itself would run as administrator. So a
// target is only ever opened through the desktop shell, and while the shell cannot be
// reached (right after logon, during its restart, under another shell) the latest request
// for each target waits and is asked again every second, or at once when the shell is
// back, for up to half a minute. Then the user is told.
#include <cstdint>
#include <string>
#include <vector>

namespace Tarn::Windows::Shell {

class PendingOpenings {
public:
    static constexpr std::uint64_t RetryMilliseconds = 1000;
    static constexpr std::uint64_t GiveUpMilliseconds = 30000;

    // A request for target at now. A target already waiting keeps one entry, dated by
    // its latest request.
    void Requested(const std::wstring& target, std::uint64_t now);
    // The desktop opened target: it waits no more.
    void Opened(const std::wstring& target);
    // The desktop could not be reached for target at now. True when target has waited
    // long enough and is given up, so the user is to be told; it then waits no more.
    bool Unreached(const std::wstring& target, std::uint64_t now);

    // The targets waiting, oldest request first.
    std::vector<std::wstring> Waiting() const;
    bool Empty() const { return waiting_.empty(); }

private:
    struct Entry {
        std::wstring target;
        std::uint64_t latestRequest;
    };
    std::vector<Entry> waiting_;
};

} // namespace Tarn::Windows::Shell
