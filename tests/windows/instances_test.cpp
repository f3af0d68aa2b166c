// The single-instance guard with real named objects and real processes: the test program
// starts copies of itself, which share its path and so its instance name.
#include "Tarn.Instances.Naming.h"
#include "Tarn.Instances.h"
#include "Tarn.Ui.Application.h"
#include "Tarn.Ui.Form.h"
#include "Tarn.Windows.Handles.h"
#include "Tarn.Windows.KernelObjects.h"
#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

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
    const BOOL started = CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                        &startup, &process);
    SetEnvironmentVariableW(L"VANTLE_INSTANCES_CHILD", nullptr);
    if (!started)
        return -1;
    CloseHandle(process.hThread);
    bool ended = false;
    if (pump)
        ended =
            TestSupport::PumpUntil([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; },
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
        << "the second still ends: by the sign, which the squatter has not";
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

// ---- the sign of a running first instance ----

std::wstring SignName() {
    DWORD session = 0;
    EXPECT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
    return RunningSignName(InstanceName(), session);
}

// Each entry of an object's access list as "A:SID" for a grant, "D:SID" for a denial and
// "?:SID" for anything else, and whether the list is protected from inheritance.
struct AccessList {
    std::vector<std::wstring> entries;
    bool isProtected = false;
};
std::optional<AccessList> AccessListOf(HANDLE object) {
    PACL dacl = nullptr; // within the descriptor
    Tarn::Windows::LocalMemory<PSECURITY_DESCRIPTOR> descriptor;
    if (GetSecurityInfo(object, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                        descriptor.put()) != ERROR_SUCCESS)
        return std::nullopt;
    AccessList list;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor.get(), &control, &revision);
    list.isProtected = (control & SE_DACL_PROTECTED) != 0;
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace))
            break;
        const auto* header = static_cast<ACE_HEADER*>(ace);
        Tarn::Windows::LocalMemory<wchar_t*> sid;
        // Allowed and denied entries share their layout up to the SID.
        ConvertSidToStringSidW(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, sid.put());
        const wchar_t* kind = header->AceType == ACCESS_ALLOWED_ACE_TYPE  ? L"A:"
                              : header->AceType == ACCESS_DENIED_ACE_TYPE ? L"D:"
                                                                          : L"?:";
        list.entries.push_back(kind + std::wstring(sid ? sid.get() : L""));
    }
    return list;
}

TEST(Instances, TheFirstHoldsAGlobalSignNamedForItsSessionThatOnlyAdministratorsAndTheSystemMayOpen) {
    ASSERT_FALSE(CheckInstance(imReportOnly));
    const std::wstring name = SignName();
    EXPECT_TRUE(name.starts_with(L"Global\\")) << "in the namespace an ordinary program cannot create in";
    EXPECT_NE(name.find(InstanceName()), std::wstring::npos);
    const KernelHandle sign(OpenFileMappingW(READ_CONTROL, FALSE, name.c_str()));
    ASSERT_TRUE(sign) << "a file mapping of that name";
    EXPECT_EQ(Tarn::Windows::KernelObjects::OwnerOf(sign.get()), L"S-1-5-32-544");
    const std::optional<AccessList> access = AccessListOf(sign.get());
    ASSERT_TRUE(access);
    EXPECT_EQ(access->entries, (std::vector<std::wstring>{L"A:S-1-5-32-544", L"A:S-1-5-18"}))
        << "Administrators and SYSTEM, and no one else";
    EXPECT_TRUE(access->isProtected) << "nothing inherited into it";
    EXPECT_FALSE(KernelHandle(OpenFileMappingW(READ_CONTROL, FALSE, (L"Local\\" + name.substr(7)).c_str())))
        << "nothing of that name in the session's namespace";
}

TEST(Instances, TheSignGoesWithTheFirstInstance) {
    ASSERT_FALSE(CheckInstance(imReportOnly));
    Finalize();
    EXPECT_FALSE(KernelHandle(OpenFileMappingW(READ_CONTROL, FALSE, SignName().c_str())));
}

TEST(Instances, ASecondLaunchEndsByTheSignWhateverElseAnotherProgramHoldsInTheSession) {
    // The session's names, and the marks earlier versions counted a copy by, for this
    // process and the numbers around it, all made first with default security.
    std::vector<KernelHandle> squatted;
    squatted.emplace_back(CreateSemaphoreW(nullptr, 0, 1, InstanceName().c_str()));
    squatted.emplace_back(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 13,
                                             (L"mem_appinfo_" + InstanceName()).c_str()));
    const DWORD self = GetCurrentProcessId();
    for (DWORD id = self > 4096 ? self - 4096 : 4; id <= self + 4096; id += 4)
        squatted.emplace_back(CreateEventW(nullptr, TRUE, FALSE,
                                           (InstanceName() + L".Checked." + std::to_wstring(id)).c_str()));
    for (const KernelHandle& object : squatted)
        ASSERT_TRUE(object);
    ASSERT_FALSE(CheckInstance(imReportOnly));
    EXPECT_EQ(RunChild(L"TerminatesAsSecond", L"terminate", true), ChildExitCode);
    squatted.clear(); // the squatter lets go
    EXPECT_EQ(RunChild(L"TerminatesAsSecond", L"terminate", true), ChildExitCode) << "at once after, too";
}

TEST(Instances, ASignThatNoAdministratorMadeTellsNothing) {
    // On Windows only an account with SeCreateGlobalPrivilege can make it, outside session
    // 0; Wine asks for no privilege, so here the test can.
    const KernelHandle squatter(
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 1, SignName().c_str()));
    ASSERT_TRUE(squatter);
    EXPECT_FALSE(CheckInstance(imReportOnly)) << "another account's object is no instance";
    EXPECT_TRUE(OtherInstanceUnknown()) << "nor can this one be found by a later launch";
}

TEST(Instances, ASignNameHeldByAnotherKindOfObjectTellsNothing) {
    // Any program can create an event in the global namespace; a mapping of the same name
    // then cannot be made (ERROR_INVALID_HANDLE).
    const KernelHandle squatter(CreateEventW(nullptr, TRUE, FALSE, SignName().c_str()));
    ASSERT_TRUE(squatter);
    EXPECT_FALSE(CheckInstance(imReportOnly));
    EXPECT_TRUE(OtherInstanceUnknown());
    EXPECT_FALSE(KernelHandle(OpenFileMappingW(READ_CONTROL, FALSE, SignName().c_str())))
        << "no sign is held: a later launch could not tell this one runs";
}

TEST(Instances, AFirstAndASecondInstanceKnowWhatTheyAre) {
    EXPECT_FALSE(CheckInstance(imReportOnly));
    EXPECT_FALSE(OtherInstanceUnknown());
    EXPECT_TRUE(CheckInstance(imReportOnly));
    EXPECT_FALSE(OtherInstanceUnknown());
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
