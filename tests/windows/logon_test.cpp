// The Task Scheduler under Wine, the start at logon built on it, the check of the place
// Vantle starts from, and what the executable imports.
//
// Wine's Task Scheduler stores a registered task as a file in system32\tasks, but without
// its trigger, principal and command, and no logon ever happens here. The task's content
// is tested natively; here the calls, the file, and the reading of a task's XML.
#include "StartAtLogon.h"
#include "Tarn.Com.h"
#include "Tarn.Windows.Accounts.h"
#include "Tarn.Windows.FileSecurity.h"
#include "Tarn.Windows.LogonTask.h"
#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include <cstdio>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace LogonTask = Tarn::Windows::LogonTask;

namespace {

// Where Wine stores a task of a folder: a file of the task's name in a folder of the
// folder's name.
std::wstring TaskFile(const std::wstring& folder, const std::wstring& name) {
    wchar_t system[MAX_PATH]{};
    GetSystemDirectoryW(system, MAX_PATH);
    return std::wstring(system) + L"\\tasks" + (folder == LogonTask::RootFolder ? L"" : folder) + L"\\" +
           name;
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring ThisExecutable() {
    wchar_t path[MAX_PATH]{};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

std::wstring XmlFor(const std::wstring& program) {
    return LogonTask::TaskXml(
        {.program = program, .userId = Tarn::Windows::Accounts::CurrentUserSid(), .description = L"test"});
}

// This user's task in the program's folder.
std::wstring MyTaskName() {
    const std::wstring user = Tarn::Windows::Accounts::CurrentUserSid();
    return LogonTask::TaskNameFor(user, Tarn::Windows::Accounts::AccountName(user));
}

class TaskScheduler : public ::testing::Test {
protected:
    void TearDown() override {
        LogonTask::DeleteTask(LogonTask::TaskFolder, MyTaskName());
        LogonTask::DeleteTask(LogonTask::TaskFolder, L"Start at logon for someone else");
        LogonTask::DeleteFolderIfEmpty(LogonTask::TaskFolder);
    }
    Tarn::ComApartment com_;
};

// Believes any file: Wine makes every file the user's, so no task file passes the rule here,
// and the reading itself is tested with this.
bool BelieveAnyFile(std::span<const Tarn::Windows::FileSecurity::Link>) {
    return true;
}

TEST_F(TaskScheduler, RegistersListsAndRemovesTasksOfAFolderAndTheFolderOnceEmpty) {
    constexpr wchar_t Folder[] = L"\\VantleTest";
    const std::wstring name = L"Start at logon for a test";
    EXPECT_TRUE(SUCCEEDED(LogonTask::DeleteTask(Folder, name))) << "removing from a missing folder succeeds";
    EXPECT_FALSE(LogonTask::ReadTask(Folder, name).xml);
    ASSERT_TRUE(SUCCEEDED(LogonTask::RegisterTask(Folder, name, XmlFor(ThisExecutable()))))
        << "the folder is made";
    EXPECT_TRUE(Exists(TaskFile(Folder, name)));
    EXPECT_TRUE(LogonTask::ReadTask(Folder, name).xml);
    std::vector<LogonTask::NamedTask> tasks;
    // Wine's scheduler does not list a folder's tasks; Windows's does.
    if (const HRESULT listed = LogonTask::ListTasks(Folder, tasks); listed != E_NOTIMPL) {
        ASSERT_TRUE(SUCCEEDED(listed)) << std::hex << listed;
        ASSERT_EQ(tasks.size(), 1u);
        EXPECT_EQ(tasks[0].name, name);
    }
    EXPECT_TRUE(SUCCEEDED(LogonTask::DeleteFolderIfEmpty(Folder)));
    EXPECT_TRUE(Exists(TaskFile(Folder, name))) << "a folder that holds a task stays";
    ASSERT_TRUE(SUCCEEDED(LogonTask::DeleteTask(Folder, name)));
    EXPECT_FALSE(Exists(TaskFile(Folder, name)));
    EXPECT_TRUE(SUCCEEDED(LogonTask::DeleteFolderIfEmpty(Folder)));
    EXPECT_FALSE(Exists(TaskFile(LogonTask::RootFolder, L"VantleTest"))) << "the empty folder went";
    EXPECT_TRUE(SUCCEEDED(LogonTask::ListTasks(Folder, tasks))) << "no folder, no tasks";
    EXPECT_TRUE(tasks.empty());
}

TEST_F(TaskScheduler, TheCheckMarkFollowsWhatTheSchedulerReportsBackForThisUsersTask) {
    ASSERT_TRUE(
        SUCCEEDED(LogonTask::RegisterTask(LogonTask::TaskFolder, MyTaskName(), XmlFor(ThisExecutable()))));
    const auto stored = LogonTask::ReadTask(LogonTask::TaskFolder, MyTaskName());
    ASSERT_TRUE(stored.xml);
    // Windows reports the command back; Wine's stored task names no program.
    EXPECT_EQ(StartAtLogon::IsOn(), LogonTask::TaskProgram(*stored.xml).has_value());
    // The file the scheduler keeps it in is well-formed, so the menu's reading needs no COM.
    // Read as the file says (Wine's files are never believed: see MayTrustTaskFile).
    const auto file = LogonTask::ReadTaskFile(LogonTask::TaskFolder, MyTaskName(), BelieveAnyFile);
    ASSERT_TRUE(file.readable && file.xml);
    EXPECT_TRUE(LogonTask::TaskXmlReads(*file.xml)) << std::string(file.xml->begin(), file.xml->end());
    EXPECT_EQ(StartAtLogon::IsOnByFile(BelieveAnyFile), std::optional(StartAtLogon::IsOn()));
    EXPECT_NE(MyTaskName().find(Tarn::Windows::Accounts::CurrentUserSid()), std::wstring::npos);
}

TEST(StartAtLogonCheckMark, ReadsWhetherTheTaskStartsThisExecutable) {
    EXPECT_TRUE(StartAtLogon::StartsThisExecutable(XmlFor(ThisExecutable())));
    std::wstring upper = ThisExecutable();
    CharUpperW(upper.data());
    EXPECT_TRUE(StartAtLogon::StartsThisExecutable(XmlFor(upper)));
    EXPECT_FALSE(StartAtLogon::StartsThisExecutable(XmlFor(L"C:\\Other\\Vantle.exe")));
    EXPECT_FALSE(StartAtLogon::StartsThisExecutable(std::nullopt));
    EXPECT_FALSE(StartAtLogon::StartsThisExecutable(XmlFor(ThisExecutable()), L"S-1-5-21-1-2-3-1002"))
        << "another user's task for this file";
}

// Writes bytes as the file of this user's task, as the scheduler keeps it.
void WriteMyTaskFile(const std::string& bytes) {
    CreateDirectoryW(TaskFile(LogonTask::RootFolder, L"Vantle").c_str(), nullptr);
    FILE* file = _wfopen(TaskFile(LogonTask::TaskFolder, MyTaskName()).c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::string Utf16WithMark(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    return bytes;
}

std::string Utf8(const std::wstring& text) {
    std::string bytes(text.size() * 3, '\0');
    bytes.resize(static_cast<std::size_t>(
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                            static_cast<int>(bytes.size()), nullptr, nullptr)));
    return bytes;
}

TEST_F(TaskScheduler, TheCheckMarkReadsTheTasksFileWithoutTheScheduler) {
    // Wine's scheduler writes no command into the file, so the tests write it as Windows's does.
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<bool> on; // none: the scheduler is to be asked
    };
    const std::wstring ours = XmlFor(ThisExecutable());
    const std::wstring planted = L"<!-- <Exec><Command>" + ThisExecutable() + L"</Command></Exec> -->";
    std::wstring othersWithAComment = XmlFor(L"C:\\Other\\Vantle.exe");
    othersWithAComment.insert(othersWithAComment.find(L"<RegistrationInfo>"), planted);
    for (const Case& c :
         {Case{"UTF-16, this file", Utf16WithMark(ours), true}, Case{"UTF-8, this file", Utf8(ours), true},
          Case{"UTF-8 with its mark", "\xEF\xBB\xBF" + Utf8(ours), true},
          Case{"another program", Utf16WithMark(XmlFor(L"C:\\Other\\Vantle.exe")), false},
          Case{"another program's, a comment naming this file", Utf16WithMark(othersWithAComment), false},
          // Not XML, or cut short: the file says nothing, and the scheduler answers.
          Case{"not a task", "garbage", std::nullopt},
          Case{"cut short", Utf16WithMark(ours.substr(0, ours.rfind(L"</Task>"))), std::nullopt},
          Case{"an unterminated comment", Utf16WithMark(ours + L"<!-- "), std::nullopt}}) {
        SCOPED_TRACE(c.name);
        WriteMyTaskFile(c.bytes);
        const auto read = LogonTask::ReadTaskFile(LogonTask::TaskFolder, MyTaskName(), BelieveAnyFile);
        EXPECT_TRUE(read.readable);
        EXPECT_TRUE(read.xml);
        EXPECT_EQ(StartAtLogon::IsOnByFile(BelieveAnyFile), c.on);
    }
    DeleteFileW(TaskFile(LogonTask::TaskFolder, MyTaskName()).c_str());
    EXPECT_EQ(StartAtLogon::IsOnByFile(), std::optional<bool>(false)) << "no file, no task";
    // A name that leaves the folder is not read.
    EXPECT_FALSE(LogonTask::ReadTaskFile(LogonTask::TaskFolder, L"..\\..\\win.ini", BelieveAnyFile).readable);
    // A file that cannot be read leaves the answer to the scheduler.
    CreateDirectoryW(TaskFile(LogonTask::TaskFolder, MyTaskName()).c_str(), nullptr);
    EXPECT_FALSE(LogonTask::ReadTaskFile(LogonTask::TaskFolder, MyTaskName(), BelieveAnyFile).readable);
    EXPECT_EQ(StartAtLogon::IsOnByFile(BelieveAnyFile), std::nullopt);
    RemoveDirectoryW(TaskFile(LogonTask::TaskFolder, MyTaskName()).c_str());
}

TEST_F(TaskScheduler, AFileAnyoneButTheSystemOrAnAdministratorCouldHaveWrittenIsNotBelieved) {
    // Under Wine every file is the user's (owner S-1-5-21-0-0-0-1000 with full access), as a
    // file planted by the user would be on Windows: the menu must ask the scheduler.
    WriteMyTaskFile(Utf16WithMark(XmlFor(ThisExecutable())));
    const auto descriptor =
        Tarn::Windows::FileSecurity::DescriptorOf(TaskFile(LogonTask::TaskFolder, MyTaskName()));
    ASSERT_TRUE(descriptor);
    EXPECT_FALSE(Tarn::Windows::FileSecurity::OnlyAdministratorsCanChange(*descriptor).Safe()) << *descriptor;
    EXPECT_FALSE(LogonTask::ReadTaskFile(LogonTask::TaskFolder, MyTaskName()).readable);
    EXPECT_EQ(StartAtLogon::IsOnByFile(), std::nullopt)
        << "never on from a planted file: the scheduler answers";
    DeleteFileW(TaskFile(LogonTask::TaskFolder, MyTaskName()).c_str());
}

TEST_F(TaskScheduler, OffLeavesATaskThatDoesNotStartThisExecutable) {
    // Wine's stored task names no program, so it stands for another program's here.
    ASSERT_TRUE(SUCCEEDED(
        LogonTask::RegisterTask(LogonTask::TaskFolder, MyTaskName(), XmlFor(L"C:\\Other\\Vantle.exe"))));
    const StartAtLogon::Outcome outcome = StartAtLogon::TurnOff();
    EXPECT_TRUE(outcome.done);
    EXPECT_NE(outcome.message.find(L"left as it is"), std::wstring::npos);
    EXPECT_TRUE(Exists(TaskFile(LogonTask::TaskFolder, MyTaskName())));
    ASSERT_TRUE(SUCCEEDED(LogonTask::DeleteTask(LogonTask::TaskFolder, MyTaskName())));
    EXPECT_TRUE(StartAtLogon::TurnOff().done) << "nothing to remove is no failure";
}

TEST_F(TaskScheduler, OffForAllUsersRemovesNothingItCannotTellIsThisExecutables) {
    // Under Wine no stored task names a program, so each stands for another program's.
    ASSERT_TRUE(
        SUCCEEDED(LogonTask::RegisterTask(LogonTask::TaskFolder, MyTaskName(), XmlFor(ThisExecutable()))));
    ASSERT_TRUE(SUCCEEDED(LogonTask::RegisterTask(LogonTask::TaskFolder, L"Start at logon for someone else",
                                                  XmlFor(L"C:\\Other\\Vantle.exe"))));
    // Wine cannot list them, so the removal is refused with the scheduler's reason.
    const StartAtLogon::Outcome outcome = StartAtLogon::TurnOffForAllUsers();
    EXPECT_FALSE(outcome.done);
    EXPECT_NE(outcome.message.find(L"could not be asked"), std::wstring::npos);
    EXPECT_TRUE(Exists(TaskFile(LogonTask::TaskFolder, L"Start at logon for someone else")));
    EXPECT_TRUE(Exists(TaskFile(LogonTask::TaskFolder, MyTaskName())));
}

TEST_F(TaskScheduler, UnderWineEveryPlaceIsRefusedForAnElevatedStart) {
    // Wine makes up file security from the Unix permissions: the user owns everything, so
    // the check refuses every folder, the build folder as much as Program Files.
    const StartAtLogon::Outcome outcome = StartAtLogon::TurnOn();
    EXPECT_FALSE(outcome.done);
    EXPECT_NE(outcome.message.find(L"C:\\Program Files"), std::wstring::npos);
    EXPECT_FALSE(Exists(TaskFile(LogonTask::TaskFolder, MyTaskName()))) << "nothing registered";
}

// The DLLs an executable imports, read from its import table.
std::vector<std::string> ImportsOf(const std::wstring& path) {
    std::vector<char> image;
    if (FILE* file = _wfopen(path.c_str(), L"rb")) {
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            image.insert(image.end(), buffer, buffer + n);
        std::fclose(file);
    }
    if (image.size() < sizeof(IMAGE_DOS_HEADER))
        return {};
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.data());
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(image.data() + dos->e_lfanew);
    const auto* sections = IMAGE_FIRST_SECTION(nt);
    auto offsetOf = [&](DWORD rva) -> std::size_t {
        for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
            const auto& s = sections[i];
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.SizeOfRawData)
                return rva - s.VirtualAddress + s.PointerToRawData;
        }
        return 0;
    };
    const auto& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    std::vector<std::string> names;
    for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(image.data() +
                                                                        offsetOf(directory.VirtualAddress));
         entry->Name; ++entry)
        names.emplace_back(image.data() + offsetOf(entry->Name));
    return names;
}

TEST(Executable, ImportsOnlyLibrariesOfSystem32) {
    const auto imports = ImportsOf(TestSupport::BuildFolder() + L"\\Vantle.exe");
    ASSERT_FALSE(imports.empty());
    wchar_t system[MAX_PATH]{};
    GetSystemDirectoryW(system, MAX_PATH);
    for (const std::string& name : imports) {
        const std::wstring wide(name.begin(), name.end());
        EXPECT_TRUE(Exists(std::wstring(system) + L"\\" + wide)) << name << " is not a system library";
        EXPECT_FALSE(Exists(TestSupport::BuildFolder() + L"\\" + wide)) << name << " lies beside the program";
    }
}

// The loader looks for a library that is not a KnownDLL beside the program first, before
// the program can run a line: every import must be a KnownDLL or an API set.
std::vector<std::string> KnownDlls() {
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager\\KnownDLLs", 0,
                      KEY_READ, &key) == ERROR_SUCCESS) {
        char name[256], data[256];
        for (DWORD i = 0;; ++i) {
            DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
            if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data),
                              &dataSize) != ERROR_SUCCESS)
                break;
            if (type == REG_SZ)
                names.emplace_back(data, strnlen(data, dataSize));
        }
        RegCloseKey(key);
    }
    if (names.empty()) {
        // Wine has no such list. These are the KnownDLLs of Windows 10 and 11 that a
        // program like this one could import.
        names = {"advapi32.dll", "combase.dll", "comdlg32.dll", "gdi32.dll",  "imm32.dll",  "kernel32.dll",
                 "msvcrt.dll",   "ole32.dll",   "oleaut32.dll", "psapi.dll",  "rpcrt4.dll", "sechost.dll",
                 "shcore.dll",   "shell32.dll", "shlwapi.dll",  "user32.dll", "ws2_32.dll", "setupapi.dll"};
    }
    return names;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST(Executable, ImportsOnlyKnownDllsOrApiSets) {
    const auto imports = ImportsOf(TestSupport::BuildFolder() + L"\\Vantle.exe");
    ASSERT_FALSE(imports.empty());
    std::vector<std::string> known;
    for (const std::string& name : KnownDlls())
        known.push_back(Lower(name));
    for (const std::string& name : imports) {
        const std::string lower = Lower(name);
        const bool apiSet = lower.starts_with("api-ms-") || lower.starts_with("ext-ms-");
        EXPECT_TRUE(apiSet || std::ranges::find(known, lower) != known.end())
            << name << " is neither a KnownDLL nor an API set, so the loader looks beside the program for it";
    }
}

} // namespace

#include "LogonTaskWorker.h"
#include "Tarn.Windows.Handles.h"
#include "Texts.h"

#include <tlhelp32.h>

namespace {

using namespace std::chrono_literals;

int ThreadsOfThisProcess() {
    const Tarn::Windows::FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int threads = 0;
    for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry))
        threads += entry.th32OwnerProcessID == GetCurrentProcessId();
    return threads;
}

TEST(LogonTaskWorker, ItsThreadRunsOnlyWhileARequestWaitsForItsAnswer) {
    // COM may keep a thread of its own once it has been used (Wine's does): what is
    // counted is the worker's, which goes after each answer, so nothing builds up.
    constexpr UINT Report = WM_APP + 7;
    TestSupport::RecordingWindow window(L"logon reports");
    window.recordFrom = Report;
    namespace Worker = MainUI::LogonTaskWorker;
    std::vector<int> afterEach;
    for (int reading = 1; reading <= 3; ++reading) {
        SCOPED_TRACE("reading " + std::to_string(reading));
        if (reading == 1)
            Worker::Start(window.Handle(), Report);
        else
            Worker::Refresh();
        const int readingThreads = ThreadsOfThisProcess();
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return window.received.size() == 1; }, 20s))
            << "the state posted";
        window.received.clear();
        Worker::Reported();
        EXPECT_TRUE(TestSupport::PumpUntil([&] { return ThreadsOfThisProcess() < readingThreads; }, 5s))
            << "the thread ends with nothing left to do";
        afterEach.push_back(ThreadsOfThisProcess());
    }
    EXPECT_EQ(afterEach.front(), afterEach.back()) << "threads build up with each reading";
    Worker::Stop();
}

// A message box of this process titled as Vantle's.
HWND BoxOfThisProcess() {
    HWND box = FindWindowW(L"#32770", L"Vantle");
    DWORD process = 0;
    return box && GetWindowThreadProcessId(box, &process) && process == GetCurrentProcessId() ? box : nullptr;
}

TEST(LogonTaskWorker, ARefusalIsAnsweredAtOnceWithItsReasonForTheWindowsThreadToShow) {
    // Under Wine no place is safe enough to start an elevated program from, so turning it
    // on is refused. The worker shows no box: the main thread does, in a window it holds,
    // so that a second choice of the item can bring that box forward.
    constexpr UINT Report = WM_APP + 8;
    TestSupport::RecordingWindow window(L"logon reports of a refusal");
    window.recordFrom = Report;
    namespace Worker = MainUI::LogonTaskWorker;
    Worker::Start(window.Handle(), Report);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return window.received.size() == 1; }, 20s))
        << "the first reading";
    Worker::Reported();
    EXPECT_EQ(Worker::TakeRefusal(), L"") << "a reading brings no refusal";
    ASSERT_TRUE(Worker::Change(true));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return window.received.size() == 2; }, 20s))
        << "the change's answer";
    const int withTheThread = ThreadsOfThisProcess(); // it waits for the answer to be taken
    const WPARAM answer = window.received.back().wParam;
    EXPECT_TRUE(answer & Worker::ChangeEnded);
    EXPECT_TRUE(answer & Worker::ChangeRefused);
    EXPECT_EQ(BoxOfThisProcess(), nullptr) << "a box of the worker's own";
    const std::wstring place = Texts::Get(IDS_LOGON_UNSAFE_PLACE);
    EXPECT_TRUE(Worker::TakeRefusal().starts_with(place.substr(0, place.find(L"%1"))))
        << "the place's refusal";
    EXPECT_EQ(Worker::TakeRefusal(), L"") << "taken once: a report another program forges finds nothing";
    Worker::Reported();
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return ThreadsOfThisProcess() < withTheThread; }, 5s))
        << "the thread is still there with every answer in";
    Worker::Stop();
}

} // namespace

#include "Tarn.System.h"
#include "Tarn.Windows.FileSecurity.Rules.h"

namespace {

TEST(RealPath, AFileReachedThroughALinkedFolderIsJudgedWhereItLies) {
    wchar_t temp[MAX_PATH]{};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring base = std::wstring(temp) + L"vantle-link-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring real = base + L"\\installed", link = base + L"\\link";
    ASSERT_TRUE(CreateDirectoryW(base.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(real.c_str(), nullptr));
    if (FILE* file = _wfopen((real + L"\\Vantle.exe").c_str(), L"wb"))
        std::fclose(file);
    const bool linked =
        CreateSymbolicLinkW(link.c_str(), real.c_str(),
                            SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
    const DWORD error = GetLastError();
    const auto viaLink = Tarn::System::CanonicalPath(link + L"\\Vantle.exe");
    const auto direct = Tarn::System::CanonicalPath(real + L"\\Vantle.exe");
    RemoveDirectoryW(link.c_str()); // the link only, not what it leads to
    DeleteFileW((real + L"\\Vantle.exe").c_str());
    RemoveDirectoryW(real.c_str());
    RemoveDirectoryW(base.c_str());
    ASSERT_TRUE(linked) << "the folder link could not be made: error " << error;
    ASSERT_TRUE(direct);
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) {
        // Wine 8 makes the link but opens nothing through it, so no program can be
        // started that way there and the rest is Windows's to show.
        EXPECT_FALSE(viaLink) << "Wine now opens files through a folder link: check the rest here too";
        return;
    }
    ASSERT_TRUE(viaLink) << "the file through the link could not be opened";
    EXPECT_EQ(*viaLink, *direct) << "the path through the link is the file's own";
    const auto chain = Tarn::Windows::FileSecurity::FolderChain(*viaLink);
    EXPECT_TRUE(std::none_of(chain.begin(), chain.end(), [](const std::wstring& folder) {
        return folder.find(L"\\link") != std::wstring::npos;
    })) << "the link's own folder is judged";
}

} // namespace
