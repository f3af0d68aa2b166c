// Built into each program target, not the shared library, so only a test build can be
// made to trust any folder (see CMake's VANTLE_TRUST_ANY_FOLDER).
#include "StartAtLogon.h"

#include "LogonRefusals.h"
#include "Texts.h"

#include "Tarn.System.h"
#include "Tarn.Windows.Accounts.h"
#include "Tarn.Windows.FileSecurity.h"
#include "Tarn.Windows.LogonTask.h"
#include "Tarn.Windows.Paths.Rules.h"

#include <windows.h>

#include <vector>

namespace StartAtLogon {
namespace {

namespace LogonTask = Tarn::Windows::LogonTask;
namespace FileSecurity = Tarn::Windows::FileSecurity;
namespace Accounts = Tarn::Windows::Accounts;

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
    if (verdict.Safe())
        return std::nullopt;
    // The account as the system names it, in the user's language where it is a built-in one.
    const std::wstring who =
        verdict.who.empty() ? L"" : Accounts::ShownAs({verdict.who, Accounts::AccountName(verdict.who)});
    return Texts::Format(PlaceConcern(verdict, who));
}

// Whose a task is, reading its program by the file's one spelling: an older task may name
// this file as it was typed then.
LogonTask::Ownership OwnershipOf(const std::optional<std::wstring>& xml, const std::wstring& user) {
    const std::wstring self = Tarn::System::ExecutablePath();
    const LogonTask::Ownership ownership = LogonTask::TaskOwnership(xml, self, user);
    if (ownership != LogonTask::Ownership::OtherProgram || !xml)
        return ownership;
    const auto program = LogonTask::TaskProgram(*xml);
    const auto spelled = program ? Tarn::System::CanonicalPath(*program) : std::nullopt;
    if (spelled && Tarn::Windows::Paths::SamePath(*spelled, self))
        return LogonTask::TaskOwnership(xml, *program, user);
    return ownership;
}

std::wstring UserOrCurrent(const std::wstring& user) {
    return user.empty() ? Accounts::CurrentUserSid() : user;
}

std::wstring TaskNameOf(const std::wstring& user) {
    return LogonTask::TaskNameFor(user, Accounts::AccountName(user));
}

Outcome UserUnknown() {
    return {.done = false, .message = Texts::Get(IDS_LOGON_USER_UNKNOWN)};
}

Outcome AskingFailed(HRESULT status) {
    return {.done = false,
            .message = Texts::Format(IDS_LOGON_NOT_ASKED, {Tarn::System::DescribeError(status)})};
}

Outcome RemovalRefused(HRESULT status) {
    return {.done = false,
            .message = Texts::Format(IDS_LOGON_REMOVE_REFUSED, {Tarn::System::DescribeError(status)})};
}

// The tasks of Vantle's folder that are user's by their names' SID, whatever the account
// was called when each was made; none where the folder cannot be listed (Wine).
std::vector<LogonTask::NamedTask> TasksOfUser(const std::wstring& user) {
    std::vector<LogonTask::NamedTask> tasks;
    if (FAILED(LogonTask::ListTasks(LogonTask::TaskFolder, tasks)))
        return {};
    std::erase_if(tasks, [&user](const LogonTask::NamedTask& task) {
        return !LogonTask::IsTaskNameOf(task.name, user);
    });
    return tasks;
}

// Every user's task of Vantle's folder that starts this executable, leaving out another
// copy's and another program's.
HRESULT ThisProgramsTasks(std::vector<LogonTask::NamedTask>& tasks) {
    const HRESULT status = LogonTask::ListTasks(LogonTask::TaskFolder, tasks);
    std::erase_if(tasks, [](const LogonTask::NamedTask& task) {
        return OwnershipOf(task.xml, {}) != LogonTask::Ownership::ThisProgram;
    });
    return status;
}

// A user's task as the scheduler has it now, or the outcome that says why it cannot be read.
struct UsersTask {
    std::wstring user;
    std::wstring name;
    std::optional<std::wstring> xml;
    std::optional<Outcome> failed;
};

// bySid: also look for the user's task under another name, which lists the folder; the
// menu's reading, which must be quick, leaves that to the changes.
UsersTask ReadUsersTask(const std::wstring& forUser, bool bySid = true) {
    UsersTask task{.user = UserOrCurrent(forUser), .name = {}, .xml = {}, .failed = {}};
    if (task.user.empty()) {
        task.failed = UserUnknown();
        return task;
    }
    task.name = TaskNameOf(task.user);
    auto read = LogonTask::ReadTask(LogonTask::TaskFolder, task.name);
    if (FAILED(read.status))
        task.failed = AskingFailed(read.status);
    task.xml = std::move(read.xml);
    if (task.xml || task.failed || !bySid)
        return task;
    // Named when the account was called otherwise, or when its name could not be looked
    // up (an installer running as SYSTEM): the task is the user's by its SID.
    if (std::vector<LogonTask::NamedTask> tasks = TasksOfUser(task.user); !tasks.empty()) {
        task.name = std::move(tasks.front().name);
        task.xml = std::move(tasks.front().xml);
    }
    return task;
}

// The task of the single-task form of earlier versions: one for the whole machine, in
// the root folder. Removed once a user's own task exists, when it starts this file.
constexpr wchar_t EarlierTaskName[] = L"Vantle";

void RemoveEarlierTask() {
    const auto earlier = LogonTask::ReadTask(LogonTask::RootFolder, EarlierTaskName);
    if (SUCCEEDED(earlier.status) && OwnershipOf(earlier.xml, {}) == LogonTask::Ownership::ThisProgram)
        LogonTask::DeleteTask(LogonTask::RootFolder, EarlierTaskName);
}

} // namespace

bool StartsThisExecutable(const std::optional<std::wstring>& xml, const std::wstring& user) {
    return OwnershipOf(xml, UserOrCurrent(user)) == LogonTask::Ownership::ThisProgram;
}

bool IsOn() {
    const UsersTask task = ReadUsersTask({}, false);
    return !task.failed && OwnershipOf(task.xml, task.user) == LogonTask::Ownership::ThisProgram;
}

std::optional<bool> IsOnByFile(LogonTask::FileTrust trust) {
    const std::wstring user = Accounts::CurrentUserSid();
    if (user.empty())
        return std::nullopt;
    const LogonTask::TaskFileResult file = LogonTask::ReadTaskFile(
        LogonTask::TaskFolder, TaskNameOf(user), trust ? trust : LogonTask::MayTrustTaskFile);
    // A file that is not whole XML is no answer: the scheduler's is.
    if (!file.readable || (file.xml && !LogonTask::TaskXmlReads(*file.xml)))
        return std::nullopt;
    return OwnershipOf(file.xml, user) == LogonTask::Ownership::ThisProgram;
}

std::optional<std::wstring> Refusal() {
    const Accounts::Account self = Accounts::ThisProcessUser();
    const std::optional<Accounts::DesktopAccount> desktop = Accounts::DesktopUser();
    const auto refusal = Accounts::StartAtLogonRefusal(self, desktop);
    if (!refusal)
        return std::nullopt;
    return Texts::Format(AccountRefusal(*refusal, self, desktop->account));
}

Outcome TurnOn(const std::wstring& forUser) {
    // An installer names the user; otherwise the user is this process's, which must be
    // the desktop's own administrator.
    if (forUser.empty())
        if (auto reason = Refusal())
            return {.done = false, .message = std::move(*reason)};
    const std::wstring executable = Tarn::System::ExecutablePath();
    if (CheckThePlace) { // a plain if: the test copy still builds the check it skips
        if (const auto reason = UnsafePlace(executable))
            return {.done = false, .message = Texts::Format(IDS_LOGON_UNSAFE_PLACE, {*reason})};
    }
    const std::wstring user = UserOrCurrent(forUser);
    if (user.empty())
        return UserUnknown();
    const std::wstring xml = LogonTask::TaskXml(
        {.program = executable, .userId = user, .description = Texts::Get(IDS_LOGON_TASK_DESCRIPTION)});
    const std::wstring name = TaskNameOf(user);
    if (const HRESULT status = LogonTask::RegisterTask(LogonTask::TaskFolder, name, xml); FAILED(status))
        return {.done = false,
                .message = Texts::Format(IDS_LOGON_TASK_REFUSED, {Tarn::System::DescribeError(status)})};
    // The user's task of before under another name (the account renamed since) goes, so
    // the user has one.
    for (const LogonTask::NamedTask& other : TasksOfUser(user))
        if (other.name != name)
            LogonTask::DeleteTask(LogonTask::TaskFolder, other.name);
    RemoveEarlierTask();
    return {.done = true, .message = Texts::Get(IDS_LOGON_ON)};
}

Outcome TurnOff(const std::wstring& forUser) {
    const UsersTask task = ReadUsersTask(forUser);
    if (task.failed)
        return *task.failed;
    const std::wstring& name = task.name;
    switch (OwnershipOf(task.xml, task.user)) {
    case LogonTask::Ownership::NoTask:
        return {.done = true, .message = Texts::Get(IDS_LOGON_WAS_NOT_ON)};
    case LogonTask::Ownership::OtherUser:
    case LogonTask::Ownership::OtherProgram:
        return {.done = true, .message = Texts::Format(IDS_LOGON_NOT_OURS, {name})};
    case LogonTask::Ownership::ThisProgram:
        break;
    }
    if (const HRESULT status = LogonTask::DeleteTask(LogonTask::TaskFolder, name); FAILED(status))
        return RemovalRefused(status);
    LogonTask::DeleteFolderIfEmpty(LogonTask::TaskFolder);
    return {.done = true, .message = Texts::Get(IDS_LOGON_OFF)};
}

Outcome StartNow(const std::wstring& forUser) {
    const UsersTask task = ReadUsersTask(forUser);
    if (task.failed)
        return *task.failed;
    if (OwnershipOf(task.xml, task.user) != LogonTask::Ownership::ThisProgram)
        return {.done = false, .message = Texts::Get(IDS_LOGON_NOTHING_STARTED)}; // an installer's log tells
    if (const HRESULT status = LogonTask::RunTask(LogonTask::TaskFolder, task.name); FAILED(status))
        return {.done = false,
                .message = Texts::Format(IDS_LOGON_START_REFUSED, {Tarn::System::DescribeError(status)})};
    return {.done = true, .message = Texts::Get(IDS_LOGON_STARTED)};
}

Outcome StartNowForAllUsers() {
    std::vector<LogonTask::NamedTask> tasks;
    if (const HRESULT status = ThisProgramsTasks(tasks); FAILED(status))
        return AskingFailed(status);
    int started = 0;
    // A user who is not signed in is no failure: the task waits for the next logon.
    for (const LogonTask::NamedTask& task : tasks)
        started += SUCCEEDED(LogonTask::RunTask(LogonTask::TaskFolder, task.name));
    return {.done = started > 0,
            .message = Texts::Get(started ? IDS_LOGON_STARTED_ALL : IDS_LOGON_NOTHING_STARTED)};
}

Outcome TurnOffForAllUsers() {
    std::vector<LogonTask::NamedTask> tasks;
    if (const HRESULT status = ThisProgramsTasks(tasks); FAILED(status))
        return AskingFailed(status);
    int removed = 0;
    for (const LogonTask::NamedTask& task : tasks) {
        if (const HRESULT status = LogonTask::DeleteTask(LogonTask::TaskFolder, task.name); FAILED(status))
            return RemovalRefused(status);
        ++removed;
    }
    RemoveEarlierTask();
    LogonTask::DeleteFolderIfEmpty(LogonTask::TaskFolder);
    return {.done = true, .message = Texts::Get(removed ? IDS_LOGON_OFF_ALL : IDS_LOGON_NONE_OFF_ALL)};
}

} // namespace StartAtLogon
