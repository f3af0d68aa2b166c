// The hidden main window, its menu and deferral timer, and the application's rules for
// publishing and closing it.
#include "LogonTaskWorker.h"
#include "MainUI.h"
#include "PaletteActivation.h"
#include "Tarn.Handles.h"
#include "Tarn.Ui.Application.h"
#include "Tarn.Windows.h"
#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using MainUI::TMainForm;
using TestSupport::RecordingWindow;

namespace {

std::wstring ClassOf(HWND window) {
    wchar_t name[256]{};
    GetClassNameW(window, name, 256);
    return name;
}

std::wstring MenuCaption(HMENU menu, UINT position) {
    wchar_t text[128]{};
    GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
    return text;
}

TEST(MainWindow, IsAHiddenTopLevelWindowCaptionedVantleWithoutTaskbarButton) {
    TMainForm form;
    HWND window = form.Handle();
    ASSERT_TRUE(IsWindow(window));
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(GetAncestor(window, GA_PARENT), GetDesktopWindow()) << "top-level, not message-only";
    EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
    EXPECT_EQ(Tarn::Windows::GetWindowTitle(window), L"Vantle");
    EXPECT_EQ(ClassOf(window), L"TMainForm");
    const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(exStyle & WS_EX_APPWINDOW);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 228);
    EXPECT_EQ(client.bottom, 120);
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.top, 0);

    HWND trayWindow = form.Tray.Handle();
    EXPECT_FALSE(IsWindowVisible(trayWindow));
    EXPECT_EQ(GetAncestor(trayWindow, GA_PARENT), GetDesktopWindow()) << "the tray window needs broadcasts";
    EXPECT_TRUE(form.Tray.Visible());
}

TEST(MainWindow, MenuHoldsOpenSupportVisitWebsiteStartAtLogonShortcutPauseSeparatorAboutExit) {
    TMainForm form;
    HMENU menu = form.PopupMenu1.Handle();
    ASSERT_EQ(GetMenuItemCount(menu), 9);
    // The visible captions, each with its access key: the letter after "&", underlined.
    EXPECT_EQ(MenuCaption(menu, 0), L"&Open the Command Palette");
    EXPECT_EQ(GetMenuDefaultItem(menu, TRUE, 0), 0u) << "bold: what a click on the icon does";
    EXPECT_EQ(MenuCaption(menu, 1), L"&Support");
    EXPECT_EQ(MenuCaption(menu, 2), L"Visit &website");
    EXPECT_EQ(MenuCaption(menu, 3), L"Start at &logon");
    EXPECT_EQ(MenuCaption(menu, 4), L"S&hortcut");
    EXPECT_EQ(MenuCaption(menu, 5), L"&Pause");
    EXPECT_TRUE(GetMenuState(menu, 6, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(MenuCaption(menu, 7), L"&About Vantle");
    EXPECT_EQ(MenuCaption(menu, 8), L"E&xit");
    HMENU shortcuts = GetSubMenu(menu, 4);
    ASSERT_NE(shortcuts, nullptr);
    ASSERT_EQ(GetMenuItemCount(shortcuts), 9) << "a shortcut of its own only when one is set";
    // Each shortcut with its key's name from the keyboard layout: Windows names the space
    // bar "Space"; Wine's X11 driver gives the X keysym's name, "space" (measured).
    const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    const wchar_t* expected[] = {
        L"&1 Windows+S",        wine ? L"&2 Windows+space" : L"&2 Windows+Space", L"&3 Windows+R",
        L"&4 Windows+Q",        wine ? L"&5 Alt+space" : L"&5 Alt+Space",         L"&6 Copilot key",
        L"&7 Windows key alone"};
    for (UINT i = 0; i < 7; ++i)
        EXPECT_EQ(MenuCaption(shortcuts, i), expected[i]);
    EXPECT_TRUE(GetMenuState(shortcuts, 7, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(MenuCaption(shortcuts, 8),
              L"Leave the shortcut to &full-screen programs (three quick presses still take it)");
}

TEST(MainWindow, TheShortcutMenuChecksTheShortcutInForceAndListsOneOfItsOwn) {
    TMainForm form;
    form.PopupMenu1.OnPopup();
    EXPECT_TRUE(form.ShortcutWinS.Checked) << "Windows+S by default";
    EXPECT_TRUE(form.ShortcutWinS.Radio);
    EXPECT_FALSE(form.ShortcutOther.Visible);
    EXPECT_FALSE(form.Pause1.Checked) << "a new start is never paused";
    EXPECT_TRUE(form.FullScreen1.Checked) << "full screen left to the program while no value says otherwise";
    ASSERT_FALSE(form.Shortcut1.Items.empty());
    EXPECT_EQ(form.Shortcut1.Items.back(), &form.FullScreen1) << "the last item of the Shortcut menu";
}

TEST(MainWindow, StartAtLogonChangesOffTheMainThreadWithTheItemGreyedMeanwhile) {
    TMainForm form;
    MainUI::LogonTaskWorker::Start(form.Handle(), MainUI::WM_LOGON_STATE); // as the start-up does
    form.Startatlogon1.Checked = true; // shown as on, so choosing it turns it off
    const ULONGLONG began = GetTickCount64();
    form.Startatlogon1Click();
    EXPECT_LT(GetTickCount64() - began, 100u) << "the click waits for no Task Scheduler";
    EXPECT_FALSE(form.Startatlogon1.Enabled) << "greyed while the change runs";
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return form.Startatlogon1.Enabled; }, 15s));
    EXPECT_FALSE(form.Startatlogon1.Checked) << "the state read after the change: no task";
    MainUI::LogonTaskWorker::Stop();
}

TEST(MainWindow, PaletteRequestsArmTheTimerOnceAndItActivatesOnce) {
    TMainForm form;
    RecordingWindow palette(L"Command Palette");
    EXPECT_FALSE(form.Delayed1Run.Enabled());
    SendMessageW(form.Handle(), MainUI::WM_PALETTE_REQUEST, 0, 0);
    EXPECT_TRUE(form.Delayed1Run.Enabled());
    SendMessageW(form.Handle(), MainUI::WM_PALETTE_REQUEST, 0, 0); // finds it armed: no change
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !form.Delayed1Run.Enabled(); }, 2s));
    TestSupport::PumpFor(200ms);
    ASSERT_EQ(palette.received.size(), 2u) << "one click pair for one arming";
    EXPECT_EQ(palette.received[0].lParam, WM_LBUTTONDOWN);
    EXPECT_EQ(palette.received[1].lParam, WM_LBUTTONUP);
}

TEST(MainWindow, RefusedTimerStaysDisarmedAndTheNextRequestTriesAgain) {
    TMainForm form;
    // A timer whose window is gone cannot be armed.
    DestroyWindow(form.Delayed1Run.Handle());
    SendMessageW(form.Handle(), MainUI::WM_PALETTE_REQUEST, 0, 0);
    EXPECT_FALSE(form.Delayed1Run.Enabled());
    SendMessageW(form.Handle(), MainUI::WM_PALETTE_REQUEST, 0, 0);
    EXPECT_FALSE(form.Delayed1Run.Enabled());
}

TEST(MainWindow, TrayClickActivatesAtOnceWithoutTheTimer) {
    TMainForm form;
    RecordingWindow palette(L"Command Palette");
    // Wine's tray, as Windows', takes version 4: a click is reported with its select.
    for (const UINT report : {UINT{WM_LBUTTONDOWN}, UINT{WM_LBUTTONUP}, UINT{NIN_SELECT}})
        SendMessageW(form.Tray.Handle(), Tarn::Ui::TrayCallbackMessage, 0, MAKELPARAM(report, 1));
    EXPECT_FALSE(form.Delayed1Run.Enabled());
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return palette.received.size() >= 2; }, 2s));
}

// The palette stand-in in a process of its own, taking no messages for its first seconds.
std::vector<std::string> PaletteLog(const std::wstring& path) {
    std::vector<std::string> lines;
    if (FILE* file = _wfopen(path.c_str(), L"r")) {
        char line[256];
        while (std::fgets(line, sizeof line, file))
            lines.emplace_back(line, std::strcspn(line, "\r\n"));
        std::fclose(file);
    }
    return lines;
}

TEST(Activation, AHungPaletteGetsTheClickPairAndHoldsUpNothing) {
    wchar_t folder[MAX_PATH]{};
    GetTempPathW(MAX_PATH, folder);
    const std::wstring log =
        std::wstring(folder) + L"vantle-hung-palette-" + std::to_wstring(GetCurrentProcessId());
    DeleteFileW(log.c_str());
    std::wstring command =
        L"\"" + TestSupport::BuildFolder() + L"\\fixture_palette.exe\" \"" + log + L"\" --hang-for 4000";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    const Tarn::UniqueHandle<HANDLE, CloseHandle> ownedProcess(process.hProcess),
        ownedThread(process.hThread);
    auto count = [&](std::string_view prefix) {
        return std::ranges::count_if(PaletteLog(log),
                                     [&](const std::string& line) { return line.starts_with(prefix); });
    };
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return count("ready") == 1; }, 10s));

    TestSupport::RecordingWindow self(L"Vantle activation test");
    for (int chord = 0; chord < 3; ++chord) {
        const ULONGLONG began = GetTickCount64();
        MainUI::OpenCommandPalette();
        EXPECT_LT(GetTickCount64() - began, 500u) << "activation returned late";
    }
    // A message posted to this thread is handled at once: nothing here waits on the palette.
    PostMessageW(self.Handle(), WM_APP, 0, 0);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return !self.received.empty(); }, 500ms));
    EXPECT_EQ(count("answering"), 0) << "the palette was still hung throughout";

    ASSERT_TRUE(TestSupport::PumpUntil([&] { return count("tray") == 6; }, 10s))
        << "every activation posted its click pair, taken once the palette answered";
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 5000);
    DeleteFileW(log.c_str());
}

// A form that notes whether it was already published while it was being built.
struct PublishedForm;
PublishedForm* Published = nullptr;
bool PublishedDuringConstruction = true;

struct PublishedForm : Tarn::Ui::Form {
    PublishedForm() : Form({.className = L"VantleTestForm", .caption = L"test"}) {
        PublishedDuringConstruction = Published != nullptr;
    }
};

TEST(Application, PublishesTheMainFormOnlyWhenBuiltAndUnpublishesBeforeDestroying) {
    Tarn::Ui::Application.CreateForm(Published);
    EXPECT_FALSE(PublishedDuringConstruction);
    ASSERT_NE(Published, nullptr);
    EXPECT_EQ(static_cast<Tarn::Ui::Form*>(Published), Tarn::Ui::Application.MainForm());
    HWND window = Published->Handle();

    // A close request ends the loop but leaves the window as it is.
    SendMessageW(window, WM_CLOSE, 0, 0);
    MSG quit;
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_TRUE(IsWindow(window));
    EXPECT_NE(SendMessageW(window, WM_QUERYENDSESSION, 0, 0), 0);

    Tarn::Ui::Application.DestroyForms();
    EXPECT_EQ(Published, nullptr);
    EXPECT_FALSE(IsWindow(window));
}

} // namespace

namespace {

TEST(Application, ExitWhileTheTimerIsArmedEndsWithoutThePendingActivation) {
    RecordingWindow palette(L"Command Palette");
    Tarn::Ui::Application.CreateForm(MainUI::MainForm);
    ASSERT_NE(MainUI::MainForm, nullptr);
    SendMessageW(MainUI::MainForm->Handle(), MainUI::WM_PALETTE_REQUEST, 0, 0);
    ASSERT_TRUE(MainUI::MainForm->Delayed1Run.Enabled());
    MainUI::MainForm->Exit1Click();
    Tarn::Ui::Application.Run();
    Tarn::Ui::Application.DestroyForms();
    EXPECT_EQ(MainUI::MainForm, nullptr);
    TestSupport::PumpFor(200ms);
    EXPECT_TRUE(palette.received.empty()) << "the armed timer went with the window";
}

TEST(MainWindow, PauseSaysSoInTheTipAndTheIconAndResumingTakesItBack) {
    TMainForm form;
    EXPECT_EQ(form.Tray.Hint(), L"Vantle");
    form.Pause1Click();
    EXPECT_TRUE(form.Pause1.Checked);
    EXPECT_EQ(form.Tray.Hint(), L"Vantle (paused)");
    EXPECT_TRUE(form.Tray.Dimmed());
    form.Pause1Click();
    EXPECT_FALSE(form.Pause1.Checked);
    EXPECT_EQ(form.Tray.Hint(), L"Vantle");
    EXPECT_FALSE(form.Tray.Dimmed());
}

} // namespace

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

using EventHandle = Tarn::UniqueHandle<HANDLE, CloseHandle>;

// Shows a message box on this thread, which runs the box's own loop, until close() or 10 s;
// true when close() ended it.
bool BoxClosedBy(const wchar_t* title, const std::function<void()>& whileShown) {
    std::atomic<bool> timedOut{false};
    const EventHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread bound([&] {
        // Lets the test end if nothing closes the box.
        if (WaitForSingleObject(done.get(), 10000) == WAIT_TIMEOUT) {
            timedOut = true;
            PostMessageW(FindWindowW(L"#32770", title), WM_CLOSE, 0, 0);
        }
    });
    std::thread act([&] {
        if (TestSupport::PumpUntil([&] { return FindWindowW(L"#32770", title) != nullptr; }, 5s))
            whileShown();
    });
    MessageBoxW(nullptr, L"A box whose loop is not the application's.", title, MB_OK);
    SetEvent(done.get());
    act.join();
    bound.join();
    return !timedOut;
}

TEST(Application, AWatchedHandleIsHeardWhileAMessageBoxRunsItsLoopAndOnlyWhenSet) {
    constexpr wchar_t Title[] = L"Vantle watch test";
    const EventHandle changed(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    std::atomic<int> heard{0};
    int heardForged = -1;
    Tarn::Ui::Application.Watch(changed.get(), [&] {
        // Each time it is set, as a settings' change is: the box closes on the second.
        if (++heard == 2)
            PostMessageW(FindWindowW(L"#32770", Title), WM_CLOSE, 0, 0);
    });
    HWND watches = FindWindowExW(HWND_MESSAGE, nullptr, L"TarnApplicationWatches", nullptr);
    EXPECT_TRUE(BoxClosedBy(Title, [&] {
        // A message that says so is not enough: another program could post it.
        if (watches)
            for (WPARAM ticket = 0; ticket < 64; ++ticket)
                PostMessageW(watches, WM_APP, ticket, 0);
        Sleep(300);
        heardForged = heard.load();
        SetEvent(changed.get());
        Sleep(500);
        SetEvent(changed.get());
    })) << "the box's loop never ran the handler";
    EXPECT_EQ(heard, 2);
    EXPECT_NE(watches, nullptr);
    EXPECT_EQ(heardForged, 0) << "a posted message alone ran the handler";

    Tarn::Ui::Application.Unwatch(changed.get());
    SetEvent(changed.get());
    TestSupport::PumpFor(300ms);
    EXPECT_EQ(heard, 2) << "heard after Unwatch";
}

// What the application's own error handling shows for an error, read from its box.
std::wstring ShownFor(std::exception_ptr error) {
    auto& application = Tarn::Ui::Application;
    const std::wstring title = application.Title();
    std::wstring shown;
    const EventHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread reader([&] {
        HWND box = nullptr;
        for (int tries = 0; tries < 500 && !box; ++tries, Sleep(10))
            box = FindWindowW(L"#32770", title.c_str());
        wchar_t text[512] = {};
        GetDlgItemTextW(box, 0xFFFF, text, 512); // a message box's text
        shown = text;
        PostMessageW(box, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(done.get(), 5000) == WAIT_TIMEOUT) // nothing else ends the box
            PostMessageW(FindWindowW(L"#32770", title.c_str()), WM_CLOSE, 0, 0);
    });
    application.HandleException(std::move(error));
    SetEvent(done.get());
    reader.join();
    return shown;
}

TEST(Application, AFailedCallIsToldInTheProgramsWordsWithTheSystemsAndAFaultWithoutItsEnglishDetail) {
    auto& application = Tarn::Ui::Application;
    application.UnknownErrorText = L"unknown, in the user's language";
    application.FailedCallText = L"[%1] went wrong: %2";
    const std::wstring failed =
        ShownFor(std::make_exception_ptr(Tarn::CallFailed("CreateWindowEx", ERROR_ACCESS_DENIED)));
    EXPECT_TRUE(failed.starts_with(L"[CreateWindowEx] went wrong: "))
        << std::string(failed.begin(), failed.end());
    EXPECT_TRUE(failed.ends_with(L" (0x80070005)")) << "the system's text, then its code";
    EXPECT_GT(failed.size(), std::wstring_view(L"[CreateWindowEx] went wrong:  (0x80070005)").size())
        << "the system's own text for the error is left out";
    EXPECT_EQ(ShownFor(std::make_exception_ptr(std::logic_error("Semaphore is not created."))),
              L"unknown, in the user's language");
    application.UnknownErrorText.clear();
    application.FailedCallText.clear();
}

} // namespace
