// The one-job forms' words reach the console of whoever started Vantle, and its output
// where it was redirected: a pipe here, read back whole. This test program is a console
// program, so Vantle.exe started from it finds a console to attach to, as from cmd.
#include "ConsoleOutput.h"

#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

struct Pipe {
    HANDLE read = nullptr, write = nullptr;
    Pipe() {
        SECURITY_ATTRIBUTES inherit{};
        inherit.nLength = sizeof inherit;
        inherit.bInheritHandle = TRUE;
        CreatePipe(&read, &write, &inherit, 1 << 16);
        SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    }
    ~Pipe() {
        CloseWrite();
        CloseHandle(read);
    }
    void CloseWrite() {
        if (write)
            CloseHandle(write);
        write = nullptr;
    }
    std::string ReadAll() {
        std::string text;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0)
            text.append(buffer, got);
        return text;
    }
};

bool HasConsole() {
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(console);
    return true;
}

TEST(ConsoleOutput, ARedirectedOutputGetsTheTextWithWindowsLineEnds) {
    Pipe pipe;
    const HANDLE before = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_ERROR_HANDLE, pipe.write);
    const bool written = ConsoleOutput::Write(L"one\ntwo", true);
    SetStdHandle(STD_ERROR_HANDLE, before);
    pipe.CloseWrite();
    EXPECT_TRUE(written);
    EXPECT_EQ(pipe.ReadAll(), "one\r\ntwo\r\n");
}

TEST(ConsoleOutput, VantleStartedFromAConsoleWritesItsUsageThereAndShowsNoBox) {
    // Under Wine this program, started from a pipe, may have no console (code page 0); it
    // makes one then, as cmd in a window has.
    const bool made = GetConsoleCP() == 0 && !HasConsole() && AllocConsole();
    struct Case {
        const wchar_t* arguments;
        DWORD exitCode;
        bool toError;
        const char* starts;
    };
    const Case cases[] = {
        {L"--help", 0, false, "Without options, Vantle runs"},
        {L"--shortcut Ctrl+C", 2, true, "Ctrl+C is a shortcut of programs themselves"},
    };
    for (const Case& c : cases) {
        Pipe out;
        std::wstring command = L"\"" + TestSupport::BuildFolder() + L"\\Vantle.exe\" " + c.arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = c.toError ? GetStdHandle(STD_OUTPUT_HANDLE) : out.write;
        startup.hStdError = c.toError ? out.write : GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION process{};
        ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                   &startup, &process))
            << GetLastError();
        out.CloseWrite();
        // The English texts, as this test's prefix runs in English; a box would wait for
        // a click and the process would not end.
        const DWORD waited = WaitForSingleObject(process.hProcess, 20000);
        if (waited != WAIT_OBJECT_0)
            TerminateProcess(process.hProcess, 99);
        EXPECT_EQ(waited, WAIT_OBJECT_0) << c.arguments << ": still running, a box is waiting";
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        EXPECT_EQ(code, c.exitCode) << c.arguments;
        const std::string text = out.ReadAll();
        EXPECT_EQ(text.rfind(c.starts, 0), 0u) << c.arguments << ": " << text.substr(0, 200);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    if (made)
        FreeConsole();
}

} // namespace
