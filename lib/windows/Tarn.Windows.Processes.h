#pragma once
// Other processes that run a given executable file.
#include "Tarn.Handles.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Tarn::Windows::Processes {

struct RunningProcess {
    DWORD id = 0;
    UniqueHandle<HANDLE, CloseHandle> handle; // with the access asked for, and the right to read its image
};

// A process as the system's process list gives it: no handle to it yet.
struct ListedProcess {
    DWORD id = 0;
    std::wstring listedName;      // the image's file name as listed
    std::optional<DWORD> session; // nothing when it could not be read
};

// Whether a process of that session is any concern of the caller's.
using SessionScope = std::function<bool(std::optional<DWORD> session)>;

// How a candidate is looked at, one step at a time; the defaults ask the system.
struct Sources {
    // The path of the image a process runs, as the system reports it.
    std::function<std::wstring(HANDLE process)> imageOf;
    // Whether a drive root is of a fixed or removable drive of this machine.
    std::function<bool(const std::wstring& root)> isLocalDrive;
    // The one spelling of a file, which opens it (Tarn::System::CanonicalPath).
    std::function<std::optional<std::wstring>(const std::wstring& path)> canonicalPath;
};
Sources SystemSources();

// The processes of the system's list, with their sessions.
std::vector<ListedProcess> ListProcesses();

// The processes other than this one, among listed, whose image is the file executable
// names, compared by canonical path. Each is looked at only when its session is in
// scope and its listed name may be the file's; its image's file is opened only when the
// reported path lies on a drive of this machine (Paths::MayOpenImageAt), never on a
// share. access: rights wanted beyond reading the image's name; a process that refuses
// them is left out.
std::vector<RunningProcess> OthersRunningAmong(std::span<const ListedProcess> listed,
                                               const std::wstring& executable, DWORD access,
                                               const SessionScope& inScope, const Sources& sources);

// The same among every process running now, asking the system.
std::vector<RunningProcess> OthersRunning(const std::wstring& executable, DWORD access,
                                          const SessionScope& inScope);

// The path of the image the process runs, as the system reports it; empty when it cannot
// be read. Asks the system only, never the process.
std::wstring ImageOfProcess(DWORD id);

// Whether the process runs elevated, from its token's TokenElevation; false when the
// process or its token cannot be asked. process needs no more than
// PROCESS_QUERY_LIMITED_INFORMATION, which any process grants an administrator.
bool RunsElevated(HANDLE process);

} // namespace Tarn::Windows::Processes
