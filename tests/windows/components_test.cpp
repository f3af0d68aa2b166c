// The window, timer and tray components on real windows.
#include "Tarn.Ui.Application.h"
#include "Tarn.Ui.Timer.h"
#include "Tarn.Ui.TrayIcon.h"
#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

TEST(Timer, FiresOncePerArmingWhenTheHandlerDisarmsIt) {
    Tarn::Ui::Timer timer(1);
    int fired = 0;
    timer.OnTimer = [&](Tarn::Ui::Timer& sender) {
        sender.SetEnabled(false);
        ++fired;
    };
    ASSERT_TRUE(timer.SetEnabled(true));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return fired > 0; }, 2s));
    TestSupport::PumpFor(100ms);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.Enabled());
}

TEST(Timer, KeepsFiringWhileEnabled) {
    Tarn::Ui::Timer timer(1);
    int fired = 0;
    timer.OnTimer = [&](Tarn::Ui::Timer&) { ++fired; };
    timer.SetEnabled(true);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return fired >= 3; }, 2s));
}

TEST(Timer, RefusedBySystemStaysDisabled) {
    // The system refuses a timer on a window of another thread.
    std::unique_ptr<Tarn::Ui::Timer> timer;
    std::thread([&] { timer = std::make_unique<Tarn::Ui::Timer>(1); }).join();
    EXPECT_FALSE(timer->SetEnabled(true));
    EXPECT_FALSE(timer->Enabled());
}

struct Reports {
    const char* name;
    std::vector<LPARAM> reports;
    int clicks;
};

TEST(TrayIcon, ShellReportsRaiseTheClickAsTheRuleSays) {
    for (const Reports& c : {Reports{"press release", {WM_LBUTTONDOWN, WM_LBUTTONUP}, 1},
                             Reports{"release alone", {WM_LBUTTONUP}, 0},
                             Reports{"double click", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, 1},
                             Reports{"moves only", {WM_MOUSEMOVE, WM_MOUSEMOVE}, 0}}) {
        SCOPED_TRACE(c.name);
        Tarn::Ui::TrayIcon tray;
        int clicks = 0, doubleClicks = 0;
        tray.OnClick = [&] { ++clicks; };
        tray.OnDblClick = [&] { ++doubleClicks; };
        for (LPARAM report : c.reports)
            SendMessageW(tray.Handle(), Tarn::Ui::TrayCallbackMessage, 0, report);
        EXPECT_EQ(clicks, c.clicks);
    }
}

TEST(TrayIcon, AnswersTheEndOfSessionAndSurvivesTaskbarCreated) {
    Tarn::Ui::TrayIcon tray;
    tray.SetHint(std::wstring(300, L'h'));
    tray.SetVisible(true);
    EXPECT_NE(SendMessageW(tray.Handle(), WM_QUERYENDSESSION, 0, 0), 0);
    SendMessageW(tray.Handle(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(tray.Visible());
    SendMessageW(tray.Handle(), WM_ENDSESSION, TRUE, 0);
    EXPECT_FALSE(tray.Visible()) << "the icon leaves with the session";
}

// A window whose handler throws, to show nothing crosses the window procedure.
struct ThrowingWindow : Tarn::Ui::Window {
    ThrowingWindow() { CreateHandle({.className = L"VantleTestThrowingWindow"}); }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_APP)
            throw Tarn::Ui::Abort();
        return Window::HandleMessage(message, wParam, lParam);
    }
};

TEST(Window, AbortFromAHandlerIsDroppedAtTheWindowProcedure) {
    ThrowingWindow window;
    EXPECT_EQ(SendMessageW(window.Handle(), WM_APP, 0, 0), 0);
    EXPECT_TRUE(IsWindow(window.Handle()));
}

} // namespace
