// Finding the processes that run a file, with real processes: the test program starts a
// copy of itself, and the steps that read the image's path and the drive are given
// other answers to show what is and is not opened.
#include "Tarn.System.h"
#include "Tarn.Windows.Processes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Tarn::Windows::Processes;

namespace {

// A copy of this program that waits, until the handle goes.
struct LingeringCopy {
    PROCESS_INFORMATION process{};
    LingeringCopy() {
        wchar_t self[MAX_PATH]{};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=ProcessesChild.Lingers";
        SetEnvironmentVariableW(L"VANTLE_PROCESSES_CHILD", L"linger");
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process))
            process = {};
        SetEnvironmentVariableW(L"VANTLE_PROCESSES_CHILD", nullptr);
    }
    ~LingeringCopy() {
        if (!process.hProcess)
            return;
        TerminateProcess(process.hProcess, 0);
        WaitForSingleObject(process.hProcess, 10000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    LingeringCopy(const LingeringCopy&) = delete;
    LingeringCopy& operator=(const LingeringCopy&) = delete;
};

const auto EverySession = [](std::optional<DWORD>) { return true; };

// The system's steps, with every file opened for its spelling written down.
struct Recording {
    Sources sources = SystemSources();
    std::vector<std::wstring> opened;
    std::vector<std::wstring> drivesAsked;
    Recording() {
        sources.canonicalPath = [this](const std::wstring& path) {
            opened.push_back(path);
            return Tarn::System::CanonicalPath(path);
        };
        auto isLocal = sources.isLocalDrive;
        sources.isLocalDrive = [this, isLocal](const std::wstring& root) {
            drivesAsked.push_back(root);
            return isLocal(root);
        };
    }
};

std::vector<ListedProcess> ListedCopy(const LingeringCopy& copy) {
    DWORD session = 0;
    ProcessIdToSessionId(copy.process.dwProcessId, &session);
    return {{.id = copy.process.dwProcessId, .listedName = L"windows_tests.exe", .session = session}};
}

TEST(Processes, ACopyOfThisFileOnALocalDriveIsFound) {
    const LingeringCopy copy;
    ASSERT_TRUE(copy.process.hProcess);
    Recording steps;
    const std::wstring self = Tarn::System::ExecutablePath();
    const auto found = OthersRunningAmong(ListedCopy(copy), self, SYNCHRONIZE, EverySession, steps.sources);
    ASSERT_EQ(found.size(), 1u) << "Wine's drive of the build folder counts as a fixed one";
    EXPECT_EQ(found[0].id, copy.process.dwProcessId);
    EXPECT_EQ(steps.opened.size(), 2u) << "this file, then the copy's image";
    EXPECT_EQ(OthersRunning(self, SYNCHRONIZE, EverySession).size(), 1u) << "and among every process";
}

TEST(Processes, AnImageReportedOnAShareIsNeverOpened) {
    const LingeringCopy copy;
    ASSERT_TRUE(copy.process.hProcess);
    const std::wstring self = Tarn::System::ExecutablePath();
    for (const wchar_t* image :
         {L"\\\\server\\share\\windows_tests.exe", L"\\\\?\\UNC\\server\\share\\windows_tests.exe",
          L"\\\\server@SSL\\DavWWWRoot\\windows_tests.exe", L"//server/share/windows_tests.exe"}) {
        Recording steps;
        steps.sources.imageOf = [image](HANDLE) { return std::wstring(image); };
        EXPECT_TRUE(OthersRunningAmong(ListedCopy(copy), self, 0, EverySession, steps.sources).empty())
            << image;
        EXPECT_EQ(steps.opened, std::vector<std::wstring>{self}) << image << ": only this file is opened";
        EXPECT_TRUE(steps.drivesAsked.empty()) << image;
    }
}

TEST(Processes, AnImageOnADriveThatIsNoLocalDiskIsNeverOpened) {
    const LingeringCopy copy;
    ASSERT_TRUE(copy.process.hProcess);
    const std::wstring self = Tarn::System::ExecutablePath();
    Recording steps;
    steps.sources.isLocalDrive = [&steps](const std::wstring& root) {
        steps.drivesAsked.push_back(root);
        return false; // as GetDriveTypeW answers for a mapped share
    };
    EXPECT_TRUE(OthersRunningAmong(ListedCopy(copy), self, 0, EverySession, steps.sources).empty());
    EXPECT_EQ(steps.opened, std::vector<std::wstring>{self});
    ASSERT_EQ(steps.drivesAsked.size(), 1u);
    EXPECT_EQ(steps.drivesAsked[0], self.substr(0, 3));
}

TEST(Processes, AProcessOutsideTheScopeIsNotLookedAt) {
    const LingeringCopy copy;
    ASSERT_TRUE(copy.process.hProcess);
    Recording steps;
    bool imageRead = false;
    steps.sources.imageOf = [&imageRead](HANDLE) {
        imageRead = true;
        return std::wstring();
    };
    std::vector<std::optional<DWORD>> scopesAsked;
    const auto noSession = [&scopesAsked](std::optional<DWORD> session) {
        scopesAsked.push_back(session);
        return false;
    };
    std::vector<ListedProcess> listed = ListedCopy(copy);
    EXPECT_TRUE(
        OthersRunningAmong(listed, Tarn::System::ExecutablePath(), 0, noSession, steps.sources).empty());
    EXPECT_FALSE(imageRead);
    EXPECT_EQ(scopesAsked, std::vector<std::optional<DWORD>>{listed[0].session})
        << "asked with the listed session";
}

TEST(Processes, TheListGivesEachProcessItsSession) {
    const LingeringCopy copy;
    ASSERT_TRUE(copy.process.hProcess);
    DWORD session = 0;
    ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
    bool seen = false;
    for (const ListedProcess& process : ListProcesses()) {
        if (process.id != copy.process.dwProcessId)
            continue;
        seen = true;
        EXPECT_EQ(process.session, session);
        EXPECT_EQ(process.listedName, L"windows_tests.exe");
    }
    EXPECT_TRUE(seen);
}

// Wine gives every process an elevated token, so here every process that can be asked
// says yes: what this shows is that the question is put through a handle with no more than
// PROCESS_QUERY_LIMITED_INFORMATION and read in full, and that a process that cannot be
// asked says no. A copy without elevation saying no is the native rows' to show.
TEST(Processes, ElevationIsReadFromTheTokenThroughTheLimitedRight) {
    Tarn::UniqueHandle<HANDLE, CloseHandle> ownToken;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, ownToken.put()));
    TOKEN_ELEVATION own{};
    DWORD returned = 0;
    ASSERT_TRUE(GetTokenInformation(ownToken.get(), TokenElevation, &own, sizeof own, &returned));
    EXPECT_TRUE(own.TokenIsElevated) << "Wine's tokens are all elevated";
    EXPECT_EQ(RunsElevated(GetCurrentProcess()), own.TokenIsElevated != 0) << "this test's own token";

    const LingeringCopy copy;
    ASSERT_TRUE(copy.process.hProcess);
    const Tarn::UniqueHandle<HANDLE, CloseHandle> limited(
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, copy.process.dwProcessId));
    ASSERT_TRUE(limited);
    EXPECT_TRUE(RunsElevated(limited.get())) << "a copy, through the limited right only";

    // Windows refuses the token through a handle without the query right; Wine opens it
    // through any process handle, so a handle that is no process's stands for one here.
    const Tarn::UniqueHandle<HANDLE, CloseHandle> noProcess(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(noProcess);
    EXPECT_FALSE(RunsElevated(noProcess.get())) << "a handle that cannot be asked";
    EXPECT_FALSE(RunsElevated(nullptr)) << "a process that could not be opened";
}

TEST(ProcessesChild, Lingers) {
    if (!std::getenv("VANTLE_PROCESSES_CHILD"))
        GTEST_SKIP() << "run by the Processes tests";
    Sleep(60000); // ended by the test that started it
}

} // namespace
