// The window, deferred call and tray components on real windows.
#include "Tarn.Ui.Application.h"
#include "Tarn.Ui.PostedCall.h"
#include "Tarn.Ui.TrayIcon.h"
#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

TEST(PostedCall, ABurstOfArmingsMakesOneCallWithoutATimersWait) {
    Tarn::Ui::PostedCall call;
    int calls = 0;
    call.OnTimer = [&](Tarn::Ui::PostedCall& sender) {
        sender.SetEnabled(false);
        ++calls;
    };
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(call.SetEnabled(true));
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, call.Handle(), 0, 0, PM_REMOVE))
        << "posted at once, no timer to wait for";
    DispatchMessageW(&message);
    EXPECT_EQ(calls, 1);
    TestSupport::PumpFor(100ms);
    EXPECT_EQ(calls, 1) << "one call for the burst";
    EXPECT_FALSE(call.Enabled());
}

TEST(PostedCall, DisarmedBeforeTheLoopTakesItMakesNoCall) {
    Tarn::Ui::PostedCall call;
    int calls = 0;
    call.OnTimer = [&](Tarn::Ui::PostedCall&) { ++calls; };
    call.SetEnabled(true);
    call.SetEnabled(false);
    TestSupport::PumpFor(100ms);
    EXPECT_EQ(calls, 0);
}

TEST(PostedCall, AMessageSentFromOutsideMakesNoCall) {
    Tarn::Ui::PostedCall call;
    int calls = 0;
    call.OnTimer = [&](Tarn::Ui::PostedCall&) { ++calls; };
    call.SetEnabled(true);
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(call.Handle(), WM_APP + 1, 0, 0, SMTO_NORMAL, 2000, &result);
        sent = true;
    });
    TestSupport::PumpUntil([&] { return sent.load(); }, 3s);
    sender.join();
    TestSupport::PumpFor(100ms);
    EXPECT_EQ(calls, 1) << "only its own post, taken by the loop, calls";
}

TEST(PostedCall, AWindowThatIsGoneStaysDisarmed) {
    Tarn::Ui::PostedCall call;
    DestroyWindow(call.Handle());
    EXPECT_FALSE(call.SetEnabled(true));
    EXPECT_FALSE(call.Enabled());
}

struct Reports {
    const char* name;
    std::vector<LPARAM> reports;
    int clicks;
};

TEST(TrayIcon, ShellReportsRaiseTheClickAsTheRuleSays) {
    for (const Reports& c :
         {Reports{"press release", {WM_LBUTTONDOWN, WM_LBUTTONUP}, 1},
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
            throw Tarn::Abort();
        return Window::HandleMessage(message, wParam, lParam);
    }
};

TEST(Window, AbortFromAHandlerIsDroppedAtTheWindowProcedure) {
    ThrowingWindow window;
    EXPECT_EQ(SendMessageW(window.Handle(), WM_APP, 0, 0), 0);
    EXPECT_TRUE(IsWindow(window.Handle()));
}

} // namespace
