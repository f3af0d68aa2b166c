#include "Tarn.Windows.LogonTask.h"

#include "Tarn.Com.h"
#include "Tarn.Handles.h"

#include <sddl.h>
#include <taskschd.h>

#include <vector>

namespace Tarn::Windows::LogonTask {
namespace {

constexpr wchar_t RootFolder[] = L"\\";

bool IsMissing(HRESULT status) {
    return status == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || status == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

// The root folder of a connected Task Scheduler, or the failure on the way.
HRESULT OpenRootFolder(ComPtr<ITaskFolder>& folder) {
    ComPtr<ITaskService> service;
    HRESULT status =
        CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService, service.put_void());
    if (FAILED(status))
        return status;
    status = service->Connect(Variant::Empty(), Variant::Empty(), Variant::Empty(), Variant::Empty());
    if (FAILED(status))
        return status;
    const UniqueBstr root(SysAllocString(RootFolder));
    return root ? service->GetFolder(root.get(), folder.put()) : E_OUTOFMEMORY;
}

} // namespace

TaskXmlResult ReadTask(const wchar_t* name) {
    ComPtr<ITaskFolder> folder;
    if (const HRESULT status = OpenRootFolder(folder); FAILED(status))
        return {.status = status, .xml = std::nullopt};
    const UniqueBstr taskName(SysAllocString(name));
    ComPtr<IRegisteredTask> task;
    const HRESULT status = folder->GetTask(taskName.get(), task.put());
    if (IsMissing(status))
        return {.status = S_OK, .xml = std::nullopt};
    if (FAILED(status))
        return {.status = status, .xml = std::nullopt};
    BSTR xml = nullptr;
    if (const HRESULT read = task->get_Xml(&xml); FAILED(read))
        return {.status = read, .xml = std::nullopt};
    const UniqueBstr owned(xml);
    return {.status = S_OK, .xml = std::wstring(xml ? xml : L"")};
}

HRESULT RegisterTask(const wchar_t* name, const std::wstring& xml) {
    ComPtr<ITaskFolder> folder;
    if (const HRESULT status = OpenRootFolder(folder); FAILED(status))
        return status;
    const UniqueBstr taskName(SysAllocString(name));
    const UniqueBstr definition(SysAllocString(xml.c_str()));
    if (!taskName || !definition)
        return E_OUTOFMEMORY;
    ComPtr<IRegisteredTask> registered;
    return folder->RegisterTask(taskName.get(), definition.get(), TASK_CREATE_OR_UPDATE, Variant::Empty(),
                                Variant::Empty(), TASK_LOGON_INTERACTIVE_TOKEN, Variant::Empty(), registered.put());
}

HRESULT DeleteTask(const wchar_t* name) {
    ComPtr<ITaskFolder> folder;
    if (const HRESULT status = OpenRootFolder(folder); FAILED(status))
        return status;
    const UniqueBstr taskName(SysAllocString(name));
    const HRESULT status = folder->DeleteTask(taskName.get(), 0);
    return IsMissing(status) ? S_OK : status;
}

std::wstring CurrentUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    const UniqueHandle<HANDLE, CloseHandle> owned(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (!size || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        return {};
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return {};
    const UniqueHandle<HLOCAL, LocalFree> ownedText(text);
    return text;
}

std::wstring DescribeError(HRESULT status) {
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, static_cast<DWORD>(status), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const UniqueHandle<HLOCAL, LocalFree> owned(text);
    std::wstring message = text ? text : L"";
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    wchar_t code[16]{};
    swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(status));
    return message.empty() ? std::wstring(L"error ") + code : message + L" (" + code + L")";
}

} // namespace Tarn::Windows::LogonTask
