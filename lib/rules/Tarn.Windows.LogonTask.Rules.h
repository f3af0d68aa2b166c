#pragma once
// The Task Scheduler task that starts a program at logon, elevated and without a prompt,
// as XML; and what such a task's XML says it starts.
#include "Tarn.Windows.FileSecurity.Rules.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Tarn::Windows::LogonTask {

struct TaskSpec {
    std::wstring program; // full path of the executable to start
    std::wstring userId;  // the user whose logon starts it: a SID, or DOMAIN\name
    std::wstring description;
};

// A logon trigger and an interactive-token principal for that user only, the highest run
// level, one action with the program's path quoted, no execution time limit, running on
// battery, and a second start ignored while one runs.
std::wstring TaskXml(const TaskSpec& spec);

// The program the first action of a task starts, unquoted; nothing when the XML holds no
// command (Wine, for one, stores tasks without it).
std::optional<std::wstring> TaskProgram(std::wstring_view xml);

// Whether a task's XML is well-formed, so that what TaskProgram and TaskUser find in it
// is its own. Where it is not, they find nothing.
bool TaskXmlReads(std::wstring_view xml);

// The user a task runs for, as its principal names it; nothing when it names none.
std::optional<std::wstring> TaskUser(std::wstring_view xml);

// Whose a task is: none, this program's for this user, this program's for another user,
// or another program's. A task that names no program is not the program's. user: a SID;
// empty asks about the program only. A task whose principal is a name rather than a SID
// counts as the user's: its name in the folder already says whose it is.
enum class Ownership { NoTask, ThisProgram, OtherUser, OtherProgram };
Ownership TaskOwnership(const std::optional<std::wstring>& xml, std::wstring_view program,
                        std::wstring_view user = {});

// The folder of the Task Scheduler that holds the program's tasks, and the name of the
// task for one user in it: named after the user, and unique by the SID.
inline constexpr wchar_t TaskFolder[] = L"\\Vantle";
std::wstring TaskNameFor(std::wstring_view userSid, std::wstring_view accountName);

// Whether taskName is the name TaskNameFor gives userSid's task, whatever the account
// was called then: an account renamed since, or a name that could not be looked up, still
// ends in the same SID.
bool IsTaskNameOf(std::wstring_view taskName, std::wstring_view userSid);

// Whether a task's file in the scheduler's folder may be believed without asking the
// scheduler. Only when the file is the system's or the administrators' and no one else
// may change it, its folder, or any folder above (the rules of FileSecurity::ChainIsSafe):
// otherwise anyone could plant a file that makes a task seem to exist. chain: the file's
// FolderChain with each link's descriptor, the file's own read from the opened file.
bool MayTrustTaskFile(std::span<const FileSecurity::Link> chain);
using FileTrust = bool (*)(std::span<const FileSecurity::Link> chain);

} // namespace Tarn::Windows::LogonTask
