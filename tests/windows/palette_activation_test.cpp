// The ways to the palette against real windows and named events: today's show event,
// with this test's own process standing in for the palette's, and an event of the same
// name that some other program made, which is never set.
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
#include <mutex>
#include <string>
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
        // The main window the helper reports to.
        MainUI::PaletteRequestWindow.store(mainWindow_.Handle());
        eventName_ = L"Local\\VantleTestShowEvent-" + std::to_wstring(GetCurrentProcessId());
        event_.reset(CreateEventW(nullptr, FALSE, FALSE, eventName_.c_str()));
        ASSERT_TRUE(event_);
    }

    void TearDown() override {
        MainUI::StopForegroundHelper();
        MainUI::PaletteRequestWindow.store(nullptr);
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
        const std::wstring command = L"\"" + TestSupport::BuildFolder() + L"\\fixture_handler.exe\" NUL \"%1\"";
        ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, L"x-cmdpal", L"URL Protocol", REG_SZ, L"", sizeof(wchar_t)),
                  ERROR_SUCCESS);
        registeredScheme_ = true;
        ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, L"x-cmdpal\\shell\\open\\command", nullptr, REG_SZ,
                                  command.c_str(), static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }

    bool EventWasSet() const { return WaitForSingleObject(event_.get(), 0) == WAIT_OBJECT_0; }

    std::size_t Count(const RecordingWindow& window, UINT message) const {
        return static_cast<std::size_t>(std::ranges::count(window.received, message, &RecordingWindow::Message::message));
    }

    RecordingWindow mainWindow_{L"Vantle activation test"};
    std::wstring eventName_;
    std::wstring image_;
    Event event_;
    bool registeredScheme_ = false;
};

TEST_F(PaletteActivation, APaletteProcessWithItsShowEventGetsTheEventAloneAndIsLeftInSight) {
    // In English the palette's main window is titled as the old kind's was: the event wins.
    RecordingWindow palette(L"Command Palette", true);
    MainUI::OpenCommandPalette(MainUI::PaletteRequest::Shortcut, ThisProgramAsPalette());
    EXPECT_TRUE(EventWasSet()) << "the show event was not set";
    TestSupport::PumpFor(800ms); // past the helper's wait for the palette in sight
    EXPECT_EQ(Count(palette, WM_USER + 1), 0u) << "a click pair was posted beside the event";
    EXPECT_EQ(Count(mainWindow_, MainUI::WM_PALETTE_UNREACHED), 0u) << "a palette in sight was taken as unreached";
    EXPECT_TRUE(RecordingOpener::Opened().empty()) << "the palette's address was opened";
}

TEST_F(PaletteActivation, APaletteThatNeverComesIntoSightAfterItsEventIsToldToTheMainWindow) {
    RecordingWindow hiddenPalette(L"Befehlspalette"); // hidden, as all of this program's windows are
    MainUI::OpenCommandPalette(MainUI::PaletteRequest::Shortcut, ThisProgramAsPalette());
    EXPECT_TRUE(EventWasSet());
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return Count(mainWindow_, MainUI::WM_PALETTE_UNREACHED) == 1; }, 3s))
        << "the helper did not give up on the palette";
    MainUI::PaletteUnreached(); // what the main window does with it
    EXPECT_TRUE(TestSupport::PumpUntil([] { return !RecordingOpener::Opened().empty(); }, 5s));
    EXPECT_EQ(RecordingOpener::Opened(), std::vector<std::wstring>{L"x-cmdpal://"});
}

TEST_F(PaletteActivation, ASquattedEventWithNoPaletteProcessIsNeverSetAndThePaletteIsStarted) {
    RegisterPaletteScheme();
    // The event exists, made by this program, but no process runs under the image's name.
    const MainUI::PaletteNames squatted{L"Vantle-no-such-palette.exe", eventName_.c_str()};
    MainUI::OpenCommandPalette(MainUI::PaletteRequest::Shortcut, squatted);
    EXPECT_TRUE(TestSupport::PumpUntil([] { return !RecordingOpener::Opened().empty(); }, 5s))
        << "the palette was not started";
    EXPECT_EQ(RecordingOpener::Opened(), std::vector<std::wstring>{L"x-cmdpal://"});
    EXPECT_FALSE(EventWasSet()) << "a squatter's event was set";
}

TEST_F(PaletteActivation, APaletteProcessWithoutEventOrTitleIsAskedThroughItsAddress) {
    RecordingWindow translated(L"Befehlspalette", true);
    const MainUI::PaletteNames withoutEvent{ThisProgramAsPalette().image, L"Local\\VantleTestNoSuchEvent"};
    MainUI::OpenCommandPalette(MainUI::PaletteRequest::Shortcut, withoutEvent);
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

} // namespace
