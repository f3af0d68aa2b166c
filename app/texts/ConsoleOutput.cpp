#include "ConsoleOutput.h"

#include <windows.h>

#include <string>

namespace ConsoleOutput {
namespace {

bool attached = false;

// The handle to write to: the inherited standard handle when there is one (a file or a
// pipe when redirected), else the attached console's screen buffer. A windowed program's
// standard handles stay empty when nothing was redirected, even once attached.
HANDLE Target(bool isError) {
    HANDLE standard = GetStdHandle(isError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (standard && standard != INVALID_HANDLE_VALUE && GetFileType(standard) != FILE_TYPE_UNKNOWN)
        return standard;
    static HANDLE console = INVALID_HANDLE_VALUE;
    if (console == INVALID_HANDLE_VALUE && attached)
        console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    return console;
}

bool WriteAll(HANDLE target, const char* bytes, DWORD size) {
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(target, bytes, size, &written, nullptr) || written == 0)
            return false;
        bytes += written;
        size -= written;
    }
    return true;
}

} // namespace

bool AttachToStarter() {
    // Already attached is attached too: a program started with a console of its own (Wine
    // hands a console process's to every child) is refused with ERROR_ACCESS_DENIED, which
    // AttachConsole's documentation gives no other meaning on Windows either. It names no
    // refusal for an elevated process whose starter's console is not elevated: there, too,
    // the answer is the starter's console, or ERROR_INVALID_HANDLE when it has none.
    attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0 || GetLastError() == ERROR_ACCESS_DENIED;
    return attached;
}

bool Attached() {
    return attached;
}

bool Write(std::wstring_view text, bool isError) {
    HANDLE target = Target(isError);
    if (target == INVALID_HANDLE_VALUE || !target)
        return false;
    std::wstring line(text);
    line += L"\r\n";
    DWORD mode = 0;
    if (GetConsoleMode(target, &mode)) {
        // A console takes UTF-16 whole, whatever its code page.
        DWORD written = 0;
        return WriteConsoleW(target, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
               written == line.size();
    }
    // A file or a pipe gets Windows' line ends, and the console's code page, as console
    // programs write and as cmd and PowerShell read; UTF-8 when there is none.
    for (std::size_t at = line.find(L'\n'); at + 2 < line.size(); at = line.find(L'\n', at + 2))
        if (at == 0 || line[at - 1] != L'\r')
            line.insert(at, 1, L'\r');
    const UINT codePage = attached && GetConsoleOutputCP() != 0 ? GetConsoleOutputCP() : CP_UTF8;
    const int size = WideCharToMultiByte(codePage, 0, line.data(), static_cast<int>(line.size()), nullptr, 0,
                                         nullptr, nullptr);
    if (size <= 0)
        return false;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(codePage, 0, line.data(), static_cast<int>(line.size()), bytes.data(), size, nullptr,
                        nullptr);
    return WriteAll(target, bytes.data(), static_cast<DWORD>(size));
}

} // namespace ConsoleOutput
