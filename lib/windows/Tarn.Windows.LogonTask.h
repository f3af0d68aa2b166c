#pragma once
// Tasks and folders of the Task Scheduler, through its COM interface. The calling thread
// needs COM.
#include "Tarn.Windows.LogonTask.Rules.h"

#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Tarn::Windows::LogonTask {

struct TaskXmlResult {
    HRESULT status = S_OK;           // of asking; S_OK also when there is no such task
    std::optional<std::wstring> xml; // the task, when there is one
};

inline constexpr wchar_t RootFolder[] = L"\\";

// folder: a folder path such as RootFolder or TaskFolder.
TaskXmlResult ReadTask(const wchar_t* folder, const std::wstring& name);

// A task's definition from the file the scheduler keeps it in (System32\Tasks), without
// COM: loading the scheduler's libraries costs far more than reading one file. The file
// is believed only when trust says so of its chain of descriptors (MayTrustTaskFile: no
// one but the system and the administrators may have written it). readable false: the
// file could not be read or is not believed, and the scheduler has to be asked.
struct TaskFileResult {
    bool readable = false;
    std::optional<std::wstring> xml; // none when there is no such task
};
TaskFileResult ReadTaskFile(const wchar_t* folder, const std::wstring& name,
                            FileTrust trust = MayTrustTaskFile);
// Creates the task, or replaces one of that name; creates the folder when it is missing.
HRESULT RegisterTask(const wchar_t* folder, const std::wstring& name, const std::wstring& xml);
// S_OK also when there was no such task or folder.
HRESULT DeleteTask(const wchar_t* folder, const std::wstring& name);

struct NamedTask {
    std::wstring name;
    std::wstring xml;
};
// Starts a registered task now, as its trigger would.
HRESULT RunTask(const wchar_t* folder, const std::wstring& name);

// The tasks of a folder, hidden ones included; none, and S_OK, when there is no folder.
// Wine does not list a folder's tasks (E_NOTIMPL).
HRESULT ListTasks(const wchar_t* folder, std::vector<NamedTask>& tasks);
// Removes a folder below the root when it holds no task and no folder; S_OK when there is
// no such folder or it is not empty.
HRESULT DeleteFolderIfEmpty(const wchar_t* folder);

} // namespace Tarn::Windows::LogonTask
