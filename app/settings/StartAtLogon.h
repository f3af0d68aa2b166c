#pragma once
// Starting Vantle at logon: a Task Scheduler task for each user, in the folder "Vantle",
// that starts this executable, elevated and without a prompt, when that user logs on.
#include "Tarn.Windows.LogonTask.Rules.h"

#include <optional>
#include <string>

namespace StartAtLogon {

struct Outcome {
    bool done = false;
    std::wstring message; // what happened, for the user
};

// user: the SID of the user whose logon starts Vantle; empty: this process's user.

// Whether this user's logon task starts this executable. The calling thread needs COM, as
// for every call here.
bool IsOn();
// The same from the file the scheduler keeps the task in, without COM; none when the file
// cannot be read, is not believed (LogonTask::MayTrustTaskFile) or is not well-formed XML,
// and IsOn has to answer. A file anyone but the system or an administrator could have
// written never makes it on. trust: what believes the file, for tests of the reading;
// null: the rule.
std::optional<bool> IsOnByFile(Tarn::Windows::LogonTask::FileTrust trust = nullptr);
// The same, read from a task's XML (none: no task).
bool StartsThisExecutable(const std::optional<std::wstring>& xml, const std::wstring& user = {});

// Why this process may not start at logon for its own user: it runs as another account
// than the desktop's (an administrator's password typed on a standard user's desktop), or
// that user is no administrator. Nothing when it may.
std::optional<std::wstring> Refusal();

// Registers the user's task for this executable, replacing the user's task for another
// path, and removes the machine-wide task of earlier versions when it starts this file.
// Refused when the executable lies where someone other than an administrator could
// replace it, and, for this process's own user, for the Refusal above.
Outcome TurnOn(const std::wstring& user = {});

// Removes the user's task when it starts this executable, and leaves another program's
// alone.
Outcome TurnOff(const std::wstring& user = {});

// For an installer running as SYSTEM: starts Vantle now in the user's session, elevated
// and without a prompt, by running the user's logon task, and only when that task starts
// this executable.
Outcome StartNow(const std::wstring& user = {});

// For an installer after an upgrade, which ended every session's Vantle: runs every
// user's task that starts this executable. The scheduler starts a user's only while that
// user is signed in.
Outcome StartNowForAllUsers();

// For an uninstaller: removes every task of the folder that starts this executable, then
// the folder when it is empty.
Outcome TurnOffForAllUsers();

} // namespace StartAtLogon
