#pragma once
// Starting Vantle at logon: a Task Scheduler task named "Vantle" that starts this
// executable, elevated and without a prompt, when the current user logs on.
#include <optional>
#include <string>

namespace StartAtLogon {

inline constexpr wchar_t TaskName[] = L"Vantle";

struct Outcome {
    bool done = false;
    std::wstring message; // what happened, for the user
};

// Whether a logon task starts this executable. The calling thread needs COM.
bool IsOn();
// The same, read from a task's XML (none: no task).
bool StartsThisExecutable(const std::optional<std::wstring>& xml);

// Registers the task for this executable, replacing a task of that name for another
// path. Refused when the executable lies where someone other than an administrator could
// replace it.
// user: the SID of the user whose logon starts it; empty: this process's user.
Outcome TurnOn(const std::wstring& user = {});

// Removes the task when it starts this executable, and leaves another program's alone.
Outcome TurnOff();

} // namespace StartAtLogon
