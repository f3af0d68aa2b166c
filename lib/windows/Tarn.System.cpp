#include "Tarn.System.h"

#include "Tarn.Windows.Handles.h"
#include "Tarn.Windows.Paths.Rules.h"

#include <windows.h>

#include <vector>

namespace Tarn::System {
namespace {

std::vector<Procedure>& Finalizations() {
    static std::vector<Procedure> finalizations;
    return finalizations;
}

} // namespace

void InitializeModule(Procedure initialize, Procedure finalize) {
    if (initialize)
        initialize();
    if (finalize)
        Finalizations().push_back(finalize);
}

void FinalizeModules() {
    auto& finalizations = Finalizations();
    while (!finalizations.empty()) {
        Procedure finalize = finalizations.back();
        finalizations.pop_back();
        finalize();
    }
}

namespace {

std::wstring ModuleFileName() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length < buffer.size()) // a path that fills the buffer may have been cut
            return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

std::wstring ExecutablePath() {
    // The module's name is the path as it was typed: another spelling of the same file
    // would be another program to the instance guard and the logon task.
    const std::wstring typed = ModuleFileName();
    return CanonicalPath(typed).value_or(typed);
}

std::optional<std::wstring> CanonicalPath(const std::wstring& path) {
    // No access rights are needed to read the name; backup semantics open folders too.
    const Windows::FileHandle file(CreateFileW(path.c_str(), 0,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file)
        return std::nullopt;
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetFinalPathNameByHandleW(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return std::nullopt;
        if (length < buffer.size())
            return Windows::Paths::WithoutVerbatimPrefix(std::wstring_view(buffer.data(), length));
        buffer.resize(length + 1); // the length it needs, with the terminator
    }
}

std::wstring DescribeError(long status) {
    Windows::LocalMemory<wchar_t*> text;
    // With the system allocating, the buffer's parameter takes the address of the pointer.
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(status), 0, reinterpret_cast<wchar_t*>(text.put()), 0, nullptr);
    std::wstring message = text ? text.get() : L"";
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    // 0x and eight hexadecimal digits: the same in every language.
    std::wstring code = L"0x";
    for (int shift = 28; shift >= 0; shift -= 4)
        code += L"0123456789ABCDEF"[(static_cast<unsigned long>(status) >> shift) & 0xF];
    return message.empty() ? code : message + L" (" + code + L")";
}

int ExitCode() {
    return 0;
}

void Halt(int exitCode) {
    FinalizeModules();
    ExitProcess(static_cast<UINT>(exitCode));
}

} // namespace Tarn::System
