#include "Tarn.Windows.LogonTask.h"

#include "Tarn.Com.h"
#include "Tarn.Windows.Accounts.h"
#include "Tarn.Windows.FileSecurity.h"
#include "Tarn.Windows.Handles.h"

#include <sddl.h>
#include <taskschd.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace Tarn::Windows::LogonTask {
namespace {

bool IsMissing(HRESULT status) {
    return status == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
           status == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

HRESULT Connect(ComPtr<ITaskService>& service) {
    HRESULT status = CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                      service.put_void());
    if (FAILED(status))
        return status;
    return service->Connect(Variant::Empty(), Variant::Empty(), Variant::Empty(), Variant::Empty());
}

// A folder of a connected Task Scheduler, or the failure on the way.
HRESULT OpenFolder(const wchar_t* path, ComPtr<ITaskFolder>& folder) {
    ComPtr<ITaskService> service;
    if (const HRESULT status = Connect(service); FAILED(status))
        return status;
    const UniqueBstr name(SysAllocString(path));
    return name ? service->GetFolder(name.get(), folder.put()) : E_OUTOFMEMORY;
}

// The folder, made below the root when it does not exist yet; it takes the root's
// permissions, which let only administrators change it.
HRESULT OpenOrCreateFolder(const wchar_t* path, ComPtr<ITaskFolder>& folder) {
    const HRESULT status = OpenFolder(path, folder);
    if (!IsMissing(status))
        return status;
    ComPtr<ITaskFolder> root;
    if (const HRESULT opened = OpenFolder(RootFolder, root); FAILED(opened))
        return opened;
    const UniqueBstr name(SysAllocString(path));
    return name ? root->CreateFolder(name.get(), Variant::Empty(), folder.put()) : E_OUTOFMEMORY;
}

std::wstring XmlOf(IRegisteredTask& task) {
    UniqueBstr xml;
    if (FAILED(task.get_Xml(xml.put())))
        return {};
    return xml ? xml.get() : L"";
}

} // namespace

TaskXmlResult ReadTask(const wchar_t* folderPath, const std::wstring& name) {
    ComPtr<ITaskFolder> folder;
    if (const HRESULT status = OpenFolder(folderPath, folder); FAILED(status))
        return {.status = IsMissing(status) ? S_OK : status, .xml = std::nullopt};
    const UniqueBstr taskName(SysAllocString(name.c_str()));
    ComPtr<IRegisteredTask> task;
    const HRESULT status = folder->GetTask(taskName.get(), task.put());
    if (IsMissing(status))
        return {.status = S_OK, .xml = std::nullopt};
    if (FAILED(status))
        return {.status = status, .xml = std::nullopt};
    return {.status = S_OK, .xml = XmlOf(*task.get())};
}

HRESULT RegisterTask(const wchar_t* folderPath, const std::wstring& name, const std::wstring& xml) {
    ComPtr<ITaskFolder> folder;
    if (const HRESULT status = OpenOrCreateFolder(folderPath, folder); FAILED(status))
        return status;
    const UniqueBstr taskName(SysAllocString(name.c_str()));
    const UniqueBstr definition(SysAllocString(xml.c_str()));
    if (!taskName || !definition)
        return E_OUTOFMEMORY;
    ComPtr<IRegisteredTask> registered;
    return folder->RegisterTask(taskName.get(), definition.get(), TASK_CREATE_OR_UPDATE, Variant::Empty(),
                                Variant::Empty(), TASK_LOGON_INTERACTIVE_TOKEN, Variant::Empty(),
                                registered.put());
}

HRESULT DeleteTask(const wchar_t* folderPath, const std::wstring& name) {
    ComPtr<ITaskFolder> folder;
    if (const HRESULT status = OpenFolder(folderPath, folder); FAILED(status))
        return IsMissing(status) ? S_OK : status;
    const UniqueBstr taskName(SysAllocString(name.c_str()));
    const HRESULT status = folder->DeleteTask(taskName.get(), 0);
    return IsMissing(status) ? S_OK : status;
}

HRESULT RunTask(const wchar_t* folderPath, const std::wstring& name) {
    ComPtr<ITaskFolder> folder;
    if (const HRESULT status = OpenFolder(folderPath, folder); FAILED(status))
        return status;
    const UniqueBstr taskName(SysAllocString(name.c_str()));
    ComPtr<IRegisteredTask> task;
    if (const HRESULT status = folder->GetTask(taskName.get(), task.put()); FAILED(status))
        return status;
    ComPtr<IRunningTask> running;
    return task->Run(Variant::Empty(), running.put());
}

HRESULT ListTasks(const wchar_t* folderPath, std::vector<NamedTask>& tasks) {
    tasks.clear();
    ComPtr<ITaskFolder> folder;
    if (const HRESULT status = OpenFolder(folderPath, folder); FAILED(status))
        return IsMissing(status) ? S_OK : status;
    ComPtr<IRegisteredTaskCollection> collection;
    if (const HRESULT status = folder->GetTasks(TASK_ENUM_HIDDEN, collection.put()); FAILED(status))
        return status;
    LONG count = 0;
    if (const HRESULT status = collection->get_Count(&count); FAILED(status))
        return status;
    for (LONG i = 1; i <= count; ++i) { // the collection counts from 1
        ComPtr<IRegisteredTask> task;
        if (FAILED(collection->get_Item(Variant::Integer(i), task.put())) || !task)
            continue;
        UniqueBstr name;
        if (FAILED(task->get_Name(name.put())))
            continue;
        tasks.push_back({name ? name.get() : L"", XmlOf(*task.get())});
    }
    return S_OK;
}

HRESULT DeleteFolderIfEmpty(const wchar_t* folderPath) {
    ComPtr<ITaskFolder> root;
    if (const HRESULT status = OpenFolder(RootFolder, root); FAILED(status))
        return status;
    const UniqueBstr name(SysAllocString(folderPath));
    // The scheduler refuses to remove a folder that holds anything.
    const HRESULT status = root->DeleteFolder(name.get(), 0);
    return IsMissing(status) || status == HRESULT_FROM_WIN32(ERROR_DIR_NOT_EMPTY) ? S_OK : status;
}

namespace {

// The text of a task file: UTF-16 with its byte-order mark, as the scheduler writes it,
// or UTF-8.
std::optional<std::wstring> DecodeTaskText(const std::vector<char>& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        std::wstring text((bytes.size() - 2) / sizeof(wchar_t), L'\0');
        std::memcpy(text.data(), bytes.data() + 2, text.size() * sizeof(wchar_t));
        return text;
    }
    const std::size_t skip =
        bytes.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF ? 3 : 0;
    const int length = static_cast<int>(bytes.size() - skip);
    if (length == 0)
        return std::wstring();
    const int chars =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data() + skip, length, nullptr, 0);
    if (chars <= 0)
        return std::nullopt;
    std::wstring text(static_cast<std::size_t>(chars), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data() + skip, length, text.data(), chars);
    return text;
}

constexpr LONGLONG LargestTaskFile = 1 << 20;

} // namespace

TaskFileResult ReadTaskFile(const wchar_t* folder, const std::wstring& name, FileTrust trust) {
    wchar_t system[MAX_PATH]{};
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    // A name that could lead out of the folder is the scheduler's to answer.
    if (length == 0 || length >= MAX_PATH || name.empty() ||
        name.find_first_of(L"\\/:") != std::wstring::npos || name == L"." || name == L"..")
        return {};
    const std::wstring path = std::wstring(system) + L"\\Tasks" +
                              (std::wstring_view(folder) == RootFolder ? L"" : folder) + L"\\" + name;
    const FileHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return {.readable = true, .xml = std::nullopt};
        return {};
    }
    // Judged before a byte is read: the file's own descriptor from the handle, so it is the
    // file that is read; each folder's by its path.
    std::vector<FileSecurity::Link> chain;
    for (const std::wstring& link : FileSecurity::FolderChain(path))
        chain.push_back({link, chain.empty() ? FileSecurity::DescriptorOfOpenFile(file.get())
                                             : FileSecurity::DescriptorOf(link)});
    if (!trust || !trust(chain))
        return {};
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > LargestTaskFile)
        return {};
    std::vector<char> bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty() &&
        (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
         read != bytes.size()))
        return {};
    std::optional<std::wstring> xml = DecodeTaskText(bytes);
    if (!xml)
        return {};
    return {.readable = true, .xml = std::move(xml)};
}

} // namespace Tarn::Windows::LogonTask
