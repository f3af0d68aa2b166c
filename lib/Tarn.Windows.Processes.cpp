#include "Tarn.Windows.Processes.h"

#include "Tarn.System.h"
#include "Tarn.Windows.LogonTask.Rules.h"
#include "Tarn.Windows.Paths.Rules.h"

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

} // namespace

std::wstring ImageOfProcess(DWORD id) {
    const UniqueHandle<HANDLE, CloseHandle> process(
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    return process ? ImageOf(process.get()) : std::wstring();
}

std::vector<RunningProcess> OthersRunning(const std::wstring& executable, DWORD access) {
    const std::wstring wanted = System::CanonicalPath(executable).value_or(executable);
    std::vector<RunningProcess> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return found;
    const UniqueHandle<HANDLE, CloseHandle> ownedSnapshot(snapshot);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == GetCurrentProcessId() || entry.th32ProcessID == 0 ||
            !Paths::MayRunFile(entry.szExeFile, wanted))
            continue;
        UniqueHandle<HANDLE, CloseHandle> process(
            OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | access, FALSE, entry.th32ProcessID));
        if (!process)
            continue;
        // The image's name is spelled as it was started: compare the files themselves.
        const std::wstring image = ImageOf(process.get());
        if (image.empty())
            continue;
        if (LogonTask::SamePath(System::CanonicalPath(image).value_or(image), wanted))
            found.push_back({entry.th32ProcessID, std::move(process)});
    }
    return found;
}

} // namespace Tarn::Windows::Processes
