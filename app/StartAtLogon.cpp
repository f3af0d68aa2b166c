// Built into each program target, not the shared library, so only a test build can be
// made to trust any folder (see CMake's VANTLE_TRUST_ANY_FOLDER).
#include "StartAtLogon.h"

#include "Tarn.System.h"
#include "Tarn.Windows.FileSecurity.h"
#include "Tarn.Windows.LogonTask.h"

#include <windows.h>

#include <vector>

namespace StartAtLogon {
namespace {

namespace LogonTask = Tarn::Windows::LogonTask;
namespace FileSecurity = Tarn::Windows::FileSecurity;

#if defined(VANTLE_TRUST_ANY_FOLDER)
// Only for the end-to-end tests under Wine, whose file security is made up from the Unix
// permissions and lets no folder pass. The shipped program is never built with it.
constexpr bool CheckThePlace = false;
#else
constexpr bool CheckThePlace = true;
#endif

// Why the executable's place is unsafe for an elevated start, or nothing when it is
// safe. executable is the file's real path, so no junction on the way can be pointed
// elsewhere after the check.
std::optional<std::wstring> UnsafePlace(const std::wstring& executable) {
    std::vector<FileSecurity::Link> chain;
    for (const std::wstring& path : FileSecurity::FolderChain(executable))
        chain.push_back({path, FileSecurity::DescriptorOf(path)});
    const auto verdict = FileSecurity::ChainIsSafe(chain);
    if (!verdict.safe)
        return verdict.reason + L".";
    return std::nullopt;
}

} // namespace

bool StartsThisExecutable(const std::optional<std::wstring>& xml) {
    return LogonTask::TaskOwnership(xml, Tarn::System::ExecutablePath()) == LogonTask::Ownership::ThisProgram;
}

bool IsOn() { return StartsThisExecutable(LogonTask::ReadTask(TaskName).xml); }

Outcome TurnOn(const std::wstring& forUser) {
    const std::wstring executable = Tarn::System::ExecutablePath();
    if constexpr (CheckThePlace) {
        if (const auto reason = UnsafePlace(executable))
            return {.done = false,
                    .message = L"Vantle cannot start at logon from where it is now. It starts with administrator "
                               L"rights, so whoever can replace it could gain them: " +
                               *reason + L"\n\nInstall Vantle under Program Files, then try again."};
    }
    const std::wstring user = forUser.empty() ? LogonTask::CurrentUserSid() : forUser;
    if (user.empty())
        return {.done = false, .message = L"Vantle could not tell which user is logged on."};
    const std::wstring xml = LogonTask::TaskXml(
        {.program = executable, .userId = user, .description = L"Starts Vantle when you log on."});
    if (const HRESULT status = LogonTask::RegisterTask(TaskName, xml); FAILED(status))
        return {.done = false,
                .message = L"The Task Scheduler refused the logon task: " + LogonTask::DescribeError(status)};
    return {.done = true, .message = L"Vantle will start when you log on."};
}

Outcome TurnOff() {
    const auto task = LogonTask::ReadTask(TaskName);
    if (FAILED(task.status))
        return {.done = false,
                .message = L"The Task Scheduler could not be asked: " + LogonTask::DescribeError(task.status)};
    switch (LogonTask::TaskOwnership(task.xml, Tarn::System::ExecutablePath())) {
    case LogonTask::Ownership::NoTask:
        return {.done = true, .message = L"Vantle was not set to start at logon."};
    case LogonTask::Ownership::OtherProgram:
        return {.done = true,
                .message = L"The logon task \"Vantle\" does not start this copy of Vantle; it was left as it is."};
    case LogonTask::Ownership::ThisProgram:
        break;
    }
    if (const HRESULT status = LogonTask::DeleteTask(TaskName); FAILED(status))
        return {.done = false,
                .message = L"The Task Scheduler refused to remove the logon task: " + LogonTask::DescribeError(status)};
    return {.done = true, .message = L"Vantle will no longer start when you log on."};
}

} // namespace StartAtLogon
