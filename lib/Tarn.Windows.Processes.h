#pragma once
// Other processes that run a given executable file.
#include "Tarn.Handles.h"

#include <windows.h>

#include <string>
#include <vector>

namespace Tarn::Windows::Processes {

struct RunningProcess {
    DWORD id = 0;
    UniqueHandle<HANDLE, CloseHandle> handle; // with the access asked for, and the right to read its image
};

// The processes other than this one whose image is the file executable names, compared
// by canonical path (Tarn::System::CanonicalPath). access: rights wanted beyond reading
// the image's name; a process that refuses them is left out.
std::vector<RunningProcess> OthersRunning(const std::wstring& executable, DWORD access);

// The path of the image the process runs, as the system reports it; empty when it cannot
// be read. Asks the system only, never the process.
std::wstring ImageOfProcess(DWORD id);

} // namespace Tarn::Windows::Processes
