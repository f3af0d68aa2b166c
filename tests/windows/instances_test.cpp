// The single-instance guard with real named objects and real processes: the test program
// starts copies of itself, which share its path and so its instance name.
#include "Tarn.Instances.h"
#include "Tarn.Ui.Application.h"
#include "Tarn.Ui.Form.h"
#include "Tarn.Windows.KernelObjects.h"
#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Tarn::Instances;
using namespace std::chrono_literals;

namespace {

constexpr int ChildExitCode = 7;

// Runs one child test of this program and returns its exit code, pumping this thread's
// messages meanwhile unless told not to.
int RunChild(const wchar_t* test, const std::wstring& environment, bool pump, DWORD timeoutMs = 20000) {
    wchar_t self[MAX_PATH]{};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=InstancesChild." + test;
    SetEnvironmentVariableW(L"VANTLE_INSTANCES_CHILD", environment.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableW(L"VANTLE_INSTANCES_CHILD", nullptr);
    if (!started)
        return -1;
    CloseHandle(process.hThread);
    bool ended = false;
    if (pump)
        ended = TestSupport::PumpUntil([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; },
                                       std::chrono::milliseconds(timeoutMs));
    else
        ended = WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0;
    DWORD code = 0xFFFF;
    if (ended)
        GetExitCodeProcess(process.hProcess, &code);
    else
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    return ended ? static_cast<int>(code) : -2;
}

std::wstring ChildRequest() {
    const char* value = std::getenv("VANTLE_INSTANCES_CHILD");
    return value ? std::wstring(value, value + std::strlen(value)) : std::wstring();
}

struct RecordingForm : Tarn::Ui::Form {
    RecordingForm() : Form({.className = L"VantleTestInstanceForm", .caption = L"first instance"}) {}
    int restores = 0;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SYSCOMMAND && wParam == SC_RESTORE)
            ++restores;
        return Form::HandleMessage(message, wParam, lParam);
    }
};
RecordingForm* FirstForm = nullptr;

TEST(Instances, RecordLayoutIsPacked13Bytes) {
    EXPECT_EQ(sizeof(TAppInfo), 13u);
    EXPECT_EQ(offsetof(TAppInfo, Present), 0u);
    EXPECT_EQ(offsetof(TAppInfo, ProcessID), 1u);
    EXPECT_EQ(offsetof(TAppInfo, MainWindow), 5u);
}

TEST(Instances, AskingBeforeTheSemaphoreStepRaisesAndChangesNothing) {
    try {
        IsOtherInstanceRunning();
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Semaphore is not created.");
    }
    EXPECT_THROW(IsOtherInstanceRunning(), std::exception);
    EXPECT_FALSE(CheckInstance(imReportOnly));
}

TEST(Instances, FirstCallIsFirstInstanceAndASecondCallInTheSameProcessIsNot) {
    EXPECT_FALSE(CheckInstance(imReportOnly));
    EXPECT_FALSE(IsOtherInstanceRunning());
    EXPECT_TRUE(CheckInstance(imReportOnly));
    EXPECT_TRUE(CheckInstance(static_cast<TInstanceMode>(200))) << "values above 2 only report";
}

TEST(Instances, NameIsDerivedFromThisProgramsPath) {
    const std::wstring name = InstanceName();
    EXPECT_NE(name.find(L"windows_tests_exe"), std::wstring::npos);
    EXPECT_EQ(name.find_first_of(L".\\:"), std::wstring::npos);
}

TEST(Instances, FirstInstancePublishesAndASecondReadsTheRecordBack) {
    Tarn::Ui::Application.CreateForm(FirstForm);
    ASSERT_FALSE(CheckInstance(imReportOnly));
    const auto info = ReadInstanceInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Present, 1);
    EXPECT_EQ(info->ProcessID, GetCurrentProcessId());
    const auto window = reinterpret_cast<std::uintptr_t>(FirstForm->Handle());
    EXPECT_EQ(info->MainWindow, window);
    const std::wstring expected = std::to_wstring(GetCurrentProcessId()) + L" " + std::to_wstring(window);
    EXPECT_EQ(RunChild(L"ReadsTheRecord", expected, true), 0);
    Tarn::Ui::Application.DestroyForms();
}

TEST(Instances, ActivateOtherRestoresAndShowsTheFirstAndEndsTheSecond) {
    Tarn::Ui::Application.CreateForm(FirstForm);
    ASSERT_FALSE(CheckInstance(imReportOnly));
    ShowWindow(FirstForm->Handle(), SW_HIDE);
    EXPECT_EQ(RunChild(L"ActivatesTheFirst", L"activate", true), ChildExitCode);
    TestSupport::PumpFor(100ms);
    EXPECT_EQ(FirstForm->restores, 1);
    EXPECT_TRUE(IsWindowVisible(FirstForm->Handle())) << "shown by the second instance";
    Tarn::Ui::Application.DestroyForms();
}

TEST(Instances, UnansweringFirstInstanceLeavesTheSecondEndingWithinTheTimeOut) {
    Tarn::Ui::Application.CreateForm(FirstForm);
    ASSERT_FALSE(CheckInstance(imReportOnly));
    // This thread takes no messages while the second instance runs.
    EXPECT_EQ(RunChild(L"ActivatesTheFirst", L"activate", false, ActivateTimeoutMilliseconds + 10000),
              ChildExitCode);
    Tarn::Ui::Application.DestroyForms();
}

TEST(Instances, TerminateModeEndsALaterInstanceWithItsExitCode) {
    ASSERT_FALSE(CheckInstance(imReportOnly));
    EXPECT_EQ(RunChild(L"TerminatesAsSecond", L"terminate", true), ChildExitCode);
}

TEST(Instances, AfterFinalisationANewInstanceIsFirstAgain) {
    ASSERT_FALSE(CheckInstance(imReportOnly));
    Finalize();
    EXPECT_EQ(RunChild(L"IsFirst", L"first", true), 0);
}

// ---- objects another program made first, with default security ----

using Tarn::Windows::KernelObjects::KernelHandle;

TEST(Instances, TheProgramsOwnObjectsBelongToAdministrators) {
    Tarn::Ui::Application.CreateForm(FirstForm);
    ASSERT_FALSE(CheckInstance(imReportOnly));
    const KernelHandle semaphore(OpenSemaphoreW(READ_CONTROL, FALSE, InstanceName().c_str()));
    const KernelHandle mapping(
        OpenFileMappingW(READ_CONTROL, FALSE, (L"mem_appinfo_" + InstanceName()).c_str()));
    ASSERT_TRUE(semaphore);
    ASSERT_TRUE(mapping);
    EXPECT_EQ(Tarn::Windows::KernelObjects::OwnerOf(semaphore.get()), L"S-1-5-32-544");
    EXPECT_EQ(Tarn::Windows::KernelObjects::OwnerOf(mapping.get()), L"S-1-5-32-544");
    Tarn::Ui::Application.DestroyForms();
}

TEST(Instances, ASquattedSemaphoreNeitherStopsTheFirstNorLetsASecondRun) {
    // Wine gives an object made with default security no owner; Windows, its maker.
    const KernelHandle squatter(CreateSemaphoreW(nullptr, 0, 1, InstanceName().c_str()));
    ASSERT_TRUE(squatter);
    EXPECT_FALSE(CheckInstance(imReportOnly)) << "another program's semaphore is no instance";
    EXPECT_EQ(RunChild(L"TerminatesAsSecond", L"terminate", true), ChildExitCode)
        << "the second still ends: it finds the first among the running processes";
}

TEST(Instances, ASquattedRecordIsNeitherWrittenNorRead) {
    const KernelHandle squatter(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 13,
                                                   (L"mem_appinfo_" + InstanceName()).c_str()));
    ASSERT_TRUE(squatter);
    void* view = MapViewOfFile(squatter.get(), FILE_MAP_WRITE, 0, 0, 13);
    ASSERT_NE(view, nullptr);
    const TAppInfo planted{.Present = 1, .ProcessID = 4, .MainWindow = 0x10010};
    std::memcpy(view, &planted, sizeof planted);
    Tarn::Ui::Application.CreateForm(FirstForm);
    EXPECT_FALSE(CheckInstance(imReportOnly));
    EXPECT_FALSE(ReadInstanceInfo()) << "no view of another program's record";
    TAppInfo after{};
    std::memcpy(&after, view, sizeof after);
    EXPECT_EQ(after.ProcessID, 4u) << "not published into it either";
    UnmapViewOfFile(view);
    Tarn::Ui::Application.DestroyForms();
}

// ---- the children; each does nothing unless started by a test above ----

TEST(InstancesChild, ReadsTheRecord) {
    const std::wstring request = ChildRequest();
    if (request.empty())
        GTEST_SKIP() << "run by Instances.FirstInstancePublishesAndASecondReadsTheRecordBack";
    ASSERT_TRUE(CheckInstance(imReportOnly));
    const auto info = ReadInstanceInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Present, 1);
    EXPECT_EQ(std::to_wstring(info->ProcessID) + L" " + std::to_wstring(info->MainWindow), request);
}

TEST(InstancesChild, ActivatesTheFirst) {
    if (ChildRequest() != L"activate")
        GTEST_SKIP() << "run by the ActivateOther tests";
    CheckInstance(imActivateOther, ChildExitCode, true);
    FAIL() << "a second instance in imActivateOther must end";
}

TEST(InstancesChild, TerminatesAsSecond) {
    if (ChildRequest() != L"terminate")
        GTEST_SKIP() << "run by Instances.TerminateModeEndsALaterInstanceWithItsExitCode";
    CheckInstance(imTerminate, ChildExitCode, true);
    FAIL() << "a second instance in imTerminate must end";
}

TEST(InstancesChild, IsFirst) {
    if (ChildRequest() != L"first")
        GTEST_SKIP() << "run by Instances.AfterFinalisationANewInstanceIsFirstAgain";
    EXPECT_FALSE(CheckInstance(imReportOnly));
}

} // namespace
