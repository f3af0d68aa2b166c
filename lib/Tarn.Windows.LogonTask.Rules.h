#pragma once
// The Task Scheduler task that starts a program at logon, elevated and without a prompt,
// as XML; and what such a task's XML says it starts.
#include <optional>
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

// Whether two Windows paths name the same file: the comparison ignores case.
bool SamePath(std::wstring_view a, std::wstring_view b);

// Whose a task of the program's name is: none, the program's own, or another's. A task
// that names no program is not the program's.
enum class Ownership { NoTask, ThisProgram, OtherProgram };
Ownership TaskOwnership(const std::optional<std::wstring>& xml, std::wstring_view program);

} // namespace Tarn::Windows::LogonTask
