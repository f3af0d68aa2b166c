// Opening through the desktop shell, and the direct fallback, with a handler fixture
// registered for a scheme of the test's own. The handler records who started it.
#include "Tarn.Com.h"
#include "Tarn.Windows.Shell.h"
#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

using namespace std::chrono_literals;
namespace Shell = Tarn::Windows::Shell;

namespace {

constexpr wchar_t Scheme[] = L"vantle-shell-test";
constexpr wchar_t Target[] = L"vantle-shell-test://opened";

class ShellOpen : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t folder[MAX_PATH]{};
        GetTempPathW(MAX_PATH, folder);
        log_ =
            std::wstring(folder) + L"vantle-shell-test-" + std::to_wstring(GetCurrentProcessId()) + L".log";
        DeleteFileW(log_.c_str());
        const std::wstring command =
            L"\"" + TestSupport::BuildFolder() + L"\\fixture_handler.exe\" \"" + log_ + L"\" \"%1\"";
        ASSERT_TRUE(SetClassValue(Scheme, nullptr, L"URL:vantle shell test"));
        ASSERT_TRUE(SetClassValue(Scheme, L"URL Protocol", L""));
        ASSERT_TRUE(SetClassValue(std::wstring(Scheme) + L"\\shell\\open\\command", nullptr, command));
    }

    void TearDown() override {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, Scheme);
        DeleteFileW(log_.c_str());
    }

    static bool SetClassValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
        HKEY handle = nullptr;
        if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle,
                            nullptr))
            return false;
        const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
        const LSTATUS status =
            RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes);
        RegCloseKey(handle);
        return status == ERROR_SUCCESS;
    }

    // "uri<TAB>parent program" once the handler has run; empty until then.
    std::string HandlerCall() const {
        std::string line;
        if (FILE* file = _wfopen(log_.c_str(), L"r")) {
            char buffer[512]{};
            if (fgets(buffer, sizeof buffer, file))
                line = buffer;
            fclose(file);
        }
        return line.substr(0, line.find_last_not_of("\r\n") + 1);
    }

    std::string WaitForHandler() const {
        TestSupport::PumpUntil([&] { return !HandlerCall().empty(); }, 20s);
        return HandlerCall();
    }

    std::wstring log_;
};

TEST_F(ShellOpen, ASchemeIsHandledWhileAProgramIsRegisteredForIt) {
    EXPECT_TRUE(Shell::HasHandler(Scheme));
    // A scheme's key that names no command to run opens nothing.
    ASSERT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::wstring(Scheme) + L"\\shell").c_str()), ERROR_SUCCESS);
    EXPECT_FALSE(Shell::HasHandler(Scheme));
    ASSERT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, Scheme), ERROR_SUCCESS);
    EXPECT_FALSE(Shell::HasHandler(Scheme));
    EXPECT_FALSE(Shell::HasHandler(L"vantle-never-registered"));
}

TEST_F(ShellOpen, StartsTheHandlerThroughTheDesktopShell) {
    const Tarn::ComApartment com; // as the opening thread has it
    EXPECT_TRUE(Shell::OpenThroughDesktop(Target));
    EXPECT_EQ(WaitForHandler(), "vantle-shell-test://opened\texplorer.exe");
}

TEST_F(ShellOpen, InTheBackgroundTheOpeningThreadAsksTheDesktopShell) {
    Shell::Initialize();
    Shell::OpenInBackground(Target);
    EXPECT_EQ(WaitForHandler(), "vantle-shell-test://opened\texplorer.exe");
    Shell::Finalize();
}

TEST_F(ShellOpen, WithoutComTheShellIsUnreachableAndNothingIsOpenedDirectly) {
    EXPECT_FALSE(Shell::OpenThroughDesktop(Target));
    TestSupport::PumpFor(1500ms);
    EXPECT_EQ(HandlerCall(), "") << "nothing starts with this program's own rights";
}

// An opener whose desktop is unreachable for its first few tries, then the real one.
struct ReturningDesktop {
    static inline std::atomic<int> tries{0};
    static inline int unreachableTries = 0;
    static bool Open(const wchar_t* target) {
        if (tries.fetch_add(1) < unreachableTries)
            return false;
        return Shell::OpenThroughDesktop(target);
    }
};

TEST_F(ShellOpen, AnUnreachableDesktopIsAskedAgainUntilItOpensTheTarget) {
    ReturningDesktop::tries = 0;
    ReturningDesktop::unreachableTries = 2;
    Shell::Initialize(&ReturningDesktop::Open);
    Shell::OpenInBackground(Target);
    EXPECT_EQ(WaitForHandler(), "vantle-shell-test://opened\texplorer.exe");
    EXPECT_EQ(ReturningDesktop::tries, 3) << "once at the request, then once a second";
    Shell::Finalize();
}

TEST_F(ShellOpen, TheShellComingBackRetriesAtOnce) {
    ReturningDesktop::tries = 0;
    ReturningDesktop::unreachableTries = 1;
    Shell::Initialize(&ReturningDesktop::Open);
    Shell::OpenInBackground(Target);
    ASSERT_TRUE(TestSupport::PumpUntil([] { return ReturningDesktop::tries > 0; }, 5s));
    // The second try is what must come at once, before the next second's retry; the
    // handler's own start under Wine takes its time after that and is not timed.
    Shell::DesktopIsBack();
    EXPECT_TRUE(TestSupport::PumpUntil([] { return ReturningDesktop::tries > 1; }, 900ms))
        << "the desktop was not asked again before the next second's retry";
    EXPECT_EQ(WaitForHandler(), "vantle-shell-test://opened\texplorer.exe");
    Shell::Finalize();
}

std::vector<std::wstring> Reported;
void RecordFailure(const std::wstring& target) {
    Reported.push_back(target);
}

TEST(OpenInBackground, ARequestTheOpeningThreadCannotTakeIsReportedAndNeverOpenedHere) {
    Reported.clear();
    Shell::Finalize(); // no opening thread to hand it to
    Shell::OpenInBackground(L"x-nowhere://");
    EXPECT_TRUE(Reported.empty()) << "nobody to tell before Initialize";
    Shell::Initialize(nullptr, &RecordFailure);
    Shell::Finalize();
    Shell::OpenInBackground(L"x-nowhere://");
    EXPECT_EQ(Reported, (std::vector<std::wstring>{L"x-nowhere://"}));
}

// An opener that records its targets and holds the first opening until released.
struct HeldOpener {
    static inline std::vector<std::wstring> opened; // read once the opening thread has ended
    static inline std::atomic<int> started{0};
    static inline std::atomic<DWORD> thread{0};
    static inline HANDLE release = nullptr;
    static bool Open(const wchar_t* target) {
        thread = GetCurrentThreadId();
        opened.emplace_back(target);
        if (started.fetch_add(1) == 0)
            WaitForSingleObject(release, 10000);
        return true;
    }
    static void Reset() {
        opened.clear();
        started = 0;
        release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
};
TEST(OpenInBackground, RequestsArrivingWhileATargetOpensAreServedByThatOpening) {
    HeldOpener::Reset();
    Shell::Initialize(&HeldOpener::Open);
    const ULONGLONG began = GetTickCount64();
    Shell::OpenInBackground(L"x-first://");
    ASSERT_TRUE(TestSupport::PumpUntil([] { return HeldOpener::started > 0; }, 5s));
    for (int i = 0; i < 3; ++i)
        Shell::OpenInBackground(L"x-first://");
    Shell::OpenInBackground(L"x-second://");
    Shell::OpenInBackground(L"x-first://");
    EXPECT_LT(GetTickCount64() - began, 1000u) << "requests return at once while an opening hangs";
    SetEvent(HeldOpener::release);
    Shell::Finalize(); // lets the thread finish what it was given
    EXPECT_EQ(HeldOpener::opened, (std::vector<std::wstring>{L"x-first://", L"x-second://"}));
    CloseHandle(HeldOpener::release);
}

TEST(OpenInBackground, AHungOpeningDoesNotHoldTheEnd) {
    HeldOpener::Reset();
    Shell::Initialize(&HeldOpener::Open);
    Shell::OpenInBackground(L"x-hangs://");
    ASSERT_TRUE(TestSupport::PumpUntil([] { return HeldOpener::started > 0; }, 5s));
    const ULONGLONG began = GetTickCount64();
    Shell::Finalize();
    EXPECT_LT(GetTickCount64() - began, 3000u);
    SetEvent(HeldOpener::release); // the thread it gave up on ends now
}

// The opening thread's window, which any program of the same rights can post to.
HWND OpeningWindow() {
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, L"TarnMessageThread", nullptr); window;
         window = FindWindowExW(HWND_MESSAGE, window, L"TarnMessageThread", nullptr))
        if (GetWindowThreadProcessId(window, nullptr) == HeldOpener::thread)
            return window;
    return nullptr;
}

TEST(OpenInBackground, ARequestPostedByAnotherProgramOpensNothing) {
    HeldOpener::Reset();
    SetEvent(HeldOpener::release); // nothing held
    Shell::Initialize(&HeldOpener::Open);
    Shell::OpenInBackground(L"x-first://");
    ASSERT_TRUE(TestSupport::PumpUntil([] { return HeldOpener::started == 1; }, 5s));
    HWND window = OpeningWindow();
    ASSERT_NE(window, nullptr);
    // What a program that knew how requests once travelled would post: a text of its
    // choosing where the target was, and an address that is nothing.
    static std::wstring planted = L"x-planted://";
    for (LPARAM forged : {reinterpret_cast<LPARAM>(&planted), LPARAM{0x12345678}, LPARAM{0}})
        for (UINT message = WM_APP; message <= WM_APP + 2; ++message)
            PostMessageW(window, message, 0, forged);
    Shell::OpenInBackground(L"x-second://");
    ASSERT_TRUE(TestSupport::PumpUntil([] { return HeldOpener::started >= 2; }, 5s));
    Shell::Finalize();
    EXPECT_EQ(HeldOpener::opened, (std::vector<std::wstring>{L"x-first://", L"x-second://"}));
    EXPECT_EQ(planted, L"x-planted://");
    CloseHandle(HeldOpener::release);
}

} // namespace
