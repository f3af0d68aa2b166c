#pragma once
// Tasks in the root folder of the Task Scheduler, through its COM interface. The calling
// thread needs COM.
#include "Tarn.Windows.LogonTask.Rules.h"

#include <windows.h>

#include <optional>
#include <string>

namespace Tarn::Windows::LogonTask {

struct TaskXmlResult {
    HRESULT status = S_OK;          // of asking; S_OK also when there is no such task
    std::optional<std::wstring> xml; // the task, when there is one
};

TaskXmlResult ReadTask(const wchar_t* name);
// Creates the task, or replaces one of that name.
HRESULT RegisterTask(const wchar_t* name, const std::wstring& xml);
// S_OK also when there was no such task.
HRESULT DeleteTask(const wchar_t* name);

// The SID of the user this process runs for, as text; empty when it cannot be read.
std::wstring CurrentUserSid();

// The system's text for a failure, without the line break it ends with.
std::wstring DescribeError(HRESULT status);

} // namespace Tarn::Windows::LogonTask
