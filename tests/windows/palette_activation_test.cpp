// The ways to the palette against real windows and named events: today's show event,
// with this test's own process standing in for the palette's, and an event of the same
// name that some other program made, which is never set. And the press's own work, done
// on the hook's thread from what the main thread published: the stand-in of today's
// palette runs as the palette, and a palette that ended is never signalled.
#include "KeyboardHook.h"
#include "MainUI.h"
#include "PaletteActivation.h"
#include "Tarn.Handles.h"
#include "Tarn.Windows.Paths.Rules.h"
#include "Tarn.Windows.Shell.h"
#include "Tarn.Windows.h"
#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using TestSupport::RecordingWindow;
namespace Shell = Tarn::Windows::Shell;

namespace {

using Event = Tarn::UniqueHandle<HANDLE, CloseHandle>;

// Every target the opening thread is handed, instead of the desktop's opening it.
struct RecordingOpener {
    static inline std::mutex lock;
    static inline std::vector<std::wstring> opened;
    static bool Open(const wchar_t* target) {
        const std::scoped_lock hold(lock);
        opened.emplace_back(target);
        return true;
    }
    static std::vector<std::wstring> Opened() {
        const std::scoped_lock hold(lock);
        return opened;
    }
};

class PaletteActivation : public ::testing::Test {
protected:
    void SetUp() override {
        RecordingOpener::opened.clear();
        Shell::Initialize(&RecordingOpener::Open);
        // The main window the helper reports to, published as the start-up does.
        MainUI::PublishMainWindow(mainWindow_.Handle());
        eventName_ = L"Local\\VantleTestShowEvent-" + std::to_wstring(GetCurrentProcessId());
        event_.reset(CreateEventW(nullptr, FALSE, FALSE, eventName_.c_str()));
        ASSERT_TRUE(event_);
    }

    void TearDown() override {
        MainUI::StopForegroundHelper();
        MainUI::WithdrawMainWindow(mainWindow_.Handle());
        Shell::Finalize();
        if (registeredScheme_)
            RegDeleteTreeW(HKEY_CLASSES_ROOT, L"x-cmdpal");
    }

    // This test program as the palette: its image, and the test's own event.
    MainUI::PaletteNames ThisProgramAsPalette() {
        wchar_t path[MAX_PATH]{};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        image_ = Tarn::Windows::Paths::FileNameOf(path);
        return {image_, eventName_.c_str()};
    }

    // A handler for x-cmdpal, so a start is asked for; the opener records it.
    void RegisterPaletteScheme() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"x-cmdpal", 0, KEY_READ, &key) == ERROR_SUCCESS) {
            RegCloseKey(key);
            return; // the prefix has one already
        }
        const std::wstring command =
            L"\"" + TestSupport::BuildFolder() + L"\\fixture_handler.exe\" NUL \"%1\"";
        ASSERT_EQ(
            RegSetKeyValueW(HKEY_CLASSES_ROOT, L"x-cmdpal", L"URL Protocol", REG_SZ, L"", sizeof(wchar_t)),
            ERROR_SUCCESS);
        registeredScheme_ = true;
        ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, L"x-cmdpal\\shell\\open\\command", nullptr, REG_SZ,
                                  command.c_str(),
                                  static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }

    bool EventWasSet() const { return WaitForSingleObject(event_.get(), 0) == WAIT_OBJECT_0; }

    std::size_t Count(const RecordingWindow& window, UINT message) const {
        return static_cast<std::size_t>(
            std::ranges::count(window.received, message, &RecordingWindow::Message::message));
    }

    RecordingWindow mainWindow_{L"Vantle activation test"};
    std::wstring eventName_;
    std::wstring image_;
    Event event_;
    bool registeredScheme_ = false;
};

TEST_F(PaletteActivation, APaletteProcessWithItsShowEventGetsTheEventAloneAndItsWindowThatCameUpIsKept) {
    // In English the palette's main window is titled as the old kind's was: the event wins.
    RecordingWindow palette(L"Command Palette");
    // A window of the palette's in sight before the event, as its dock is: never the palette.
    RecordingWindow dock(L"PowerDock", true);
    RecordingWindow elsewhere(L"Vantle activation test, elsewhere", true);
    SetForegroundWindow(elsewhere.Handle());
    EXPECT_EQ(MainUI::OpenCommandPalette(MainUI::PaletteRequest::Shortcut, ThisProgramAsPalette()),
              MainUI::PressOutcome::ShowEvent);
    EXPECT_TRUE(EventWasSet()) << "the show event was not set";
    ShowWindow(palette.Handle(), SW_SHOWNOACTIVATE); // the palette comes up on its event
    EXPECT_TRUE(
        TestSupport::PumpUntil([&] { return Count(mainWindow_, MainUI::WM_PALETTE_WINDOW) == 1; }, 2s))
        << "the window that came up was not told to the main window";
    TestSupport::PumpFor(800ms); // past the helper's wait for the palette in sight
    EXPECT_EQ(Count(palette, WM_USER + 1), 0u) << "a click pair was posted beside the event";
    EXPECT_EQ(Count(mainWindow_, MainUI::WM_PALETTE_UNREACHED), 0u)
        << "a palette in sight was taken as unreached";
    EXPECT_TRUE(RecordingOpener::Opened().empty()) << "the palette's address was opened";
    EXPECT_NE(GetForegroundWindow(), dock.Handle()) << "the dock was brought forward";
}

TEST_F(PaletteActivation, APaletteThatNeverComesIntoSightAfterItsEventIsToldToTheMainWindow) {
    RecordingWindow hiddenPalette(L"Befehlspalette"); // hidden, as all of this program's windows are
    MainUI::OpenCommandPalette(MainUI::PaletteRequest::Shortcut, ThisProgramAsPalette());
    EXPECT_TRUE(EventWasSet());
    EXPECT_TRUE(
        TestSupport::PumpUntil([&] { return Count(mainWindow_, MainUI::WM_PALETTE_UNREACHED) == 1; }, 3s))
        << "the helper did not give up on the palette";
    MainUI::PaletteUnreached(); // what the main window does with it
    EXPECT_TRUE(TestSupport::PumpUntil([] { return !RecordingOpener::Opened().empty(); }, 5s));
    EXPECT_EQ(RecordingOpener::Opened(), std::vector<std::wstring>{L"x-cmdpal://"});
}

TEST_F(PaletteActivation, ASquattedEventWithNoPaletteProcessIsNeverSetAndThePaletteIsStarted) {
    RegisterPaletteScheme();
    // The event exists, made by this program, but no process runs under the image's name.
    const MainUI::PaletteNames squatted{L"Vantle-no-such-palette.exe", eventName_.c_str()};
    EXPECT_EQ(MainUI::OpenCommandPalette(MainUI::PaletteRequest::Shortcut, squatted),
              MainUI::PressOutcome::Started)
        << "the main window tells the user of a start";
    EXPECT_TRUE(TestSupport::PumpUntil([] { return !RecordingOpener::Opened().empty(); }, 5s))
        << "the palette was not started";
    EXPECT_EQ(RecordingOpener::Opened(), std::vector<std::wstring>{L"x-cmdpal://"});
    EXPECT_FALSE(EventWasSet()) << "a squatter's event was set";
}

TEST_F(PaletteActivation, APaletteProcessWithoutEventOrTitleIsAskedThroughItsAddress) {
    RecordingWindow translated(L"Befehlspalette", true);
    const MainUI::PaletteNames withoutEvent{ThisProgramAsPalette().image, L"Local\\VantleTestNoSuchEvent"};
    EXPECT_EQ(MainUI::OpenCommandPalette(MainUI::PaletteRequest::Shortcut, withoutEvent),
              MainUI::PressOutcome::OpenedRunning)
        << "a palette that runs is no start to tell of";
    EXPECT_TRUE(TestSupport::PumpUntil([] { return !RecordingOpener::Opened().empty(); }, 5s));
    EXPECT_EQ(RecordingOpener::Opened(), std::vector<std::wstring>{L"x-cmdpal://"});
    EXPECT_FALSE(EventWasSet());
}

TEST_F(PaletteActivation, FindsThePaletteByTitleAndByProcessWhateverTheTitle) {
    RecordingWindow translated(L"Befehlspalette");
    const MainUI::PaletteSearch byProcess = MainUI::FindCommandPalette(ThisProgramAsPalette().image);
    EXPECT_EQ(byProcess.titled, nullptr);
    EXPECT_EQ(byProcess.process, GetCurrentProcessId());
    EXPECT_EQ(Tarn::Windows::ProcessOfWindow(byProcess.processWindow), GetCurrentProcessId());
    std::wstring upper = image_;
    std::ranges::transform(upper, upper.begin(), [](wchar_t c) { return static_cast<wchar_t>(towupper(c)); });
    EXPECT_EQ(MainUI::FindCommandPalette(upper).process, GetCurrentProcessId())
        << "the image's name is compared without case";
    EXPECT_EQ(MainUI::FindCommandPalette(L"Vantle-no-such-palette.exe").process, 0u);
    RecordingWindow titled(L"Command Palette");
    EXPECT_EQ(MainUI::FindCommandPalette(L"Vantle-no-such-palette.exe").titled, titled.Handle());
}

// What the hook's thread does for a press, run on a thread of its own as the hook's is.
HWND GrantOnAnotherThread() {
    HWND heldFor = nullptr;
    std::thread press([&heldFor] { heldFor = MainUI::GrantThePress(); });
    press.join();
    return heldFor;
}

// The stand-in of today's palette, run under the palette's image name and event.
class TodaysStandIn {
public:
    TodaysStandIn() {
        wchar_t folder[MAX_PATH]{};
        GetTempPathW(MAX_PATH, folder);
        log_ =
            std::wstring(folder) + L"vantle-press-test-" + std::to_wstring(GetCurrentProcessId()) + L".log";
        DeleteFileW(log_.c_str());
        std::wstring command =
            L"\"" + TestSupport::BuildFolder() + L"\\Microsoft.CmdPal.UI.exe\" \"" + log_ + L"\" --today";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &started)) {
            process_.reset(started.hProcess);
            CloseHandle(started.hThread);
        }
    }
    ~TodaysStandIn() {
        End();
        DeleteFileW(log_.c_str());
    }
    bool Running() const { return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }
    void End() {
        if (Running()) {
            TerminateProcess(process_.get(), 0);
            WaitForSingleObject(process_.get(), 10000);
        }
    }
    std::size_t Count(std::string_view line) const {
        std::string text;
        if (std::FILE* file = _wfopen(log_.c_str(), L"rb")) {
            for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
                text.push_back(static_cast<char>(c));
            std::fclose(file);
        }
        std::size_t found = 0, at = 0;
        for (std::size_t end = text.find('\n'); end != std::string::npos;
             at = end + 1, end = text.find('\n', at)) {
            std::string_view one(text.data() + at, end - at);
            if (one.ends_with('\r'))
                one.remove_suffix(1);
            // A line given with a trailing space is counted by its beginning.
            found += (one == line || (line.ends_with(' ') && one.starts_with(line))) ? 1 : 0;
        }
        return found;
    }

private:
    std::wstring log_;
    Event process_;
};

TEST_F(PaletteActivation, ThePressSignalsThePalettePublishedAndNeverOneThatEnded) {
    RecordingWindow elsewhere(L"Vantle press test, elsewhere", true);
    TodaysStandIn palette;
    ASSERT_TRUE(palette.Running()) << "the stand-in did not start";
    ASSERT_TRUE(
        TestSupport::PumpUntil([&] { return palette.Count("ready ") == 1 || !palette.Running(); }, 20s));
    ASSERT_TRUE(palette.Running()) << "the stand-in ended";
    EXPECT_EQ(GrantOnAnotherThread(), nullptr)
        << "a press before anything was published did the press's work";
    // The first press goes the main thread's way; the helper sees the main window come up.
    MainUI::OpenCommandPalette(MainUI::PaletteRequest::Shortcut);
    ASSERT_TRUE(
        TestSupport::PumpUntil([&] { return Count(mainWindow_, MainUI::WM_PALETTE_WINDOW) == 1; }, 5s))
        << "the palette's main window was never seen coming up; shown " << palette.Count("shown by event");
    MainUI::PaletteWindowSeen(); // what the main window does with it
    HWND main = FindWindowW(L"VantleTodaysPaletteStandIn", nullptr);
    ASSERT_NE(main, nullptr);
    // With the palette in front, the press is the main thread's: it puts the palette away.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return GetForegroundWindow() == main; }, 2s));
    EXPECT_EQ(GrantOnAnotherThread(), nullptr) << "the palette in front was summoned by the press";
    EXPECT_EQ(palette.Count("show event"), 1u);
    // Behind another window, the press itself sets its event and is held for its window.
    SetForegroundWindow(elsewhere.Handle());
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return GetForegroundWindow() == elsewhere.Handle(); }, 2s));
    EXPECT_EQ(GrantOnAnotherThread(), main);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return palette.Count("show event") == 2; }, 5s))
        << "the press did not set the published palette's event";
    // Ended, the palette is not signalled, even with its event still open here.
    Event held(OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, MainUI::TodaysPalette.showEvent));
    ASSERT_TRUE(held);
    palette.End();
    SetForegroundWindow(elsewhere.Handle());
    EXPECT_EQ(GrantOnAnotherThread(), nullptr) << "a palette that ended was held for";
    EXPECT_EQ(WaitForSingleObject(held.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "a palette that ended was signalled";
}

TEST_F(PaletteActivation, ASquattedEventWithoutAPaletteProcessIsNeverSetByThePress) {
    RegisterPaletteScheme();
    // First this program as the palette, its main window seen coming up: the press sets its event.
    RecordingWindow palette(L"Befehlspalette");
    RecordingWindow elsewhere(L"Vantle activation test, elsewhere", true);
    SetForegroundWindow(elsewhere.Handle());
    MainUI::OpenCommandPalette(MainUI::PaletteRequest::Shortcut, ThisProgramAsPalette());
    ASSERT_TRUE(EventWasSet());
    ShowWindow(palette.Handle(), SW_SHOWNOACTIVATE);
    ASSERT_TRUE(
        TestSupport::PumpUntil([&] { return Count(mainWindow_, MainUI::WM_PALETTE_WINDOW) == 1; }, 2s));
    MainUI::PaletteWindowSeen();
    SetForegroundWindow(elsewhere.Handle());
    EXPECT_EQ(GrantOnAnotherThread(), palette.Handle());
    EXPECT_TRUE(EventWasSet()) << "the press did not set the published palette's event";
    // Then the same event, with no process running under the palette's image: a squatter's.
    const MainUI::PaletteNames squatted{L"Vantle-no-such-palette.exe", eventName_.c_str()};
    MainUI::OpenCommandPalette(MainUI::PaletteRequest::Shortcut, squatted);
    EXPECT_EQ(GrantOnAnotherThread(), nullptr) << "a press did the press's work for a squatter";
    EXPECT_FALSE(EventWasSet()) << "a squatter's event was set";
}

} // namespace
