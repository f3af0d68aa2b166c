#include "Tarn.Windows.Processes.h"

#include "Tarn.System.h"
#include "Tarn.Windows.Handles.h"
#include "Tarn.Windows.Paths.Rules.h"
#include "Tarn.Windows.Processes.Rules.h"

#include <tlhelp32.h>

namespace Tarn::Windows::Processes {
namespace {

std::wstring ImageOf(HANDLE process) {
    std::vector<wchar_t> path(32768);
    DWORD size = static_cast<DWORD>(path.size());
    if (!QueryFullProcessImageNameW(process, 0, path.data(), &size))
        return {};
    return std::wstring(path.data(), size);
}

bool IsLocalDrive(const std::wstring& root) {
    const UINT type = GetDriveTypeW(root.c_str());
    return type == DRIVE_FIXED || type == DRIVE_REMOVABLE;
}

} // namespace

Sources SystemSources() {
    return {.imageOf = ImageOf, .isLocalDrive = IsLocalDrive, .canonicalPath = System::CanonicalPath};
}

std::vector<ListedProcess> ListProcesses() {
    std::vector<ListedProcess> listed;
    const FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return listed;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        DWORD session = 0;
        const bool placed = ProcessIdToSessionId(entry.th32ProcessID, &session) != FALSE;
        listed.push_back({.id = entry.th32ProcessID,
                          .listedName = entry.szExeFile,
                          .session = placed ? std::optional<DWORD>(session) : std::nullopt});
    }
    return listed;
}

std::wstring ImageOfProcess(DWORD id) {
    const UniqueHandle<HANDLE, CloseHandle> process(
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    return process ? ImageOf(process.get()) : std::wstring();
}

static_assert(sizeof(TOKEN_ELEVATION) == TokenElevationBytes);

bool RunsElevated(HANDLE process) {
    ElevationReading reading{.processOpened = process != nullptr};
    UniqueHandle<HANDLE, CloseHandle> token;
    reading.tokenOpened = reading.processOpened && OpenProcessToken(process, TOKEN_QUERY, token.put());
    if (reading.tokenOpened) {
        TOKEN_ELEVATION elevation{};
        DWORD returned = 0;
        reading.answered = GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation,
                                               &returned) != FALSE;
        reading.returnedBytes = returned;
        reading.tokenIsElevated = elevation.TokenIsElevated;
    }
    return RunsElevated(reading);
}

std::vector<RunningProcess> OthersRunningAmong(std::span<const ListedProcess> listed,
                                               const std::wstring& executable, DWORD access,
                                               const SessionScope& inScope, const Sources& sources) {
    const std::wstring wanted = sources.canonicalPath(executable).value_or(executable);
    std::vector<RunningProcess> found;
    for (const ListedProcess& entry : listed) {
        // Decided from what the list says, before anything is opened.
        if (entry.id == GetCurrentProcessId() || entry.id == 0 || !inScope(entry.session) ||
            !Paths::MayRunFile(entry.listedName, wanted))
            continue;
        UniqueHandle<HANDLE, CloseHandle> process(
            OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | access, FALSE, entry.id));
        if (!process)
            continue;
        // The image's name is spelled as it was started: compare the files themselves,
        // but open none on another machine. Vantle's own file is local, so such a process
        // never runs it.
        const std::wstring image = sources.imageOf(process.get());
        if (image.empty() || !Paths::MayOpenImageAt(image, sources.isLocalDrive))
            continue;
        if (Paths::SamePath(sources.canonicalPath(image).value_or(image), wanted))
            found.push_back({entry.id, std::move(process)});
    }
    return found;
}

std::vector<RunningProcess> OthersRunning(const std::wstring& executable, DWORD access,
                                          const SessionScope& inScope) {
    return OthersRunningAmong(ListProcesses(), executable, access, inScope, SystemSources());
}

} // namespace Tarn::Windows::Processes
