// The tray icon against a stand-in for the shell's icon call that refuses or hangs as
// told: the retries while the shell refuses the icon, the balloon that waits for it, the
// icon that is changed rather than added again, the close request the icon's window
// ignores, and a hung shell that holds up only the tray's own thread.
#include "Tarn.Ui.TrayIcon.h"
#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Tarn::Ui::TrayIcon;

namespace {

struct Call {
    DWORD message;
    UINT flags;
    ULONGLONG at;
    std::wstring infoTitle;
    std::wstring info;
    UINT version;
    DWORD infoFlags;
};

// The stand-in shell: refuses the first `refusals` adds and changes, then takes them. It
// is called on the tray's thread; the test reads what it was told through Calls().
struct FakeShell {
    static inline std::mutex guard;
    static inline std::vector<Call> calls;
    static inline int refusals = 0;
    static inline bool refuseAdds = false;     // every add, as for an icon the shell already holds
    static inline bool refuseVersion4 = false; // a shell that speaks only the classic protocol
    static inline HANDLE hangUntil = nullptr;  // while set, each call waits for this event

    static BOOL Notify(DWORD message, NOTIFYICONDATAW* data) {
        std::unique_lock lock(guard);
        calls.push_back({message, data->uFlags, GetTickCount64(), data->szInfoTitle, data->szInfo,
                         data->uVersion, data->dwInfoFlags});
        if (HANDLE hang = hangUntil) {
            lock.unlock();
            WaitForSingleObject(hang, 10000);
            lock.lock();
        }
        if (message == NIM_DELETE)
            return TRUE;
        if (message == NIM_SETVERSION && refuseVersion4)
            return FALSE;
        if (refusals > 0) {
            --refusals;
            return FALSE;
        }
        return !(refuseAdds && message == NIM_ADD);
    }

    static void Reset(int refuse, bool adds = false, bool version4 = true) {
        const std::lock_guard lock(guard);
        calls.clear();
        refusals = refuse;
        refuseAdds = adds;
        refuseVersion4 = !version4;
        hangUntil = nullptr;
    }

    static void HangOn(HANDLE event) {
        const std::lock_guard lock(guard);
        hangUntil = event;
    }

    static std::vector<Call> Calls() {
        const std::lock_guard lock(guard);
        return calls;
    }

    static void Forget() {
        const std::lock_guard lock(guard);
        calls.clear();
    }

    // The changes the shell was told of that would lose the standard tip of a version-4 icon.
    static std::size_t ModifiesWithoutTheTip() {
        std::size_t n = 0;
        for (const Call& call : Calls())
            n += call.message == NIM_MODIFY && !(call.flags & NIF_SHOWTIP);
        return n;
    }

    static std::size_t Count(DWORD message) {
        std::size_t n = 0;
        for (const Call& call : Calls())
            n += call.message == message;
        return n;
    }

    // Pumps this thread's messages until the shell has been told exactly n things, then
    // a little longer to see that nothing more comes; false when the count is not n.
    static bool Told(std::size_t n) {
        TestSupport::PumpUntil([n] { return Calls().size() >= n; }, 5s);
        TestSupport::PumpFor(100ms);
        return Calls().size() == n;
    }
};

TEST(TrayIconRetry, AnIconTheShellRefusesIsAddedOnceItTakesIt) {
    FakeShell::Reset(4); // the first two attempts: an add and a change each
    TrayIcon tray(&FakeShell::Notify);
    tray.SetHint(L"Vantle");
    tray.SetVisible(true);
    tray.SetBalloonTitle(L"title");
    tray.ShowBalloonHint();
    EXPECT_TRUE(FakeShell::Told(2)) << "neither the tip nor the balloon reach a shell without the icon";
    EXPECT_FALSE(tray.Shown());

    ASSERT_TRUE(TestSupport::PumpUntil([&] { return tray.Shown(); }, 5s));
    ASSERT_TRUE(FakeShell::Told(7));
    const std::vector<Call> calls = FakeShell::Calls();
    EXPECT_EQ(FakeShell::Count(NIM_ADD), 3u) << "two refused attempts, then the add";
    const Call& added = calls[4];
    EXPECT_EQ(added.message, static_cast<DWORD>(NIM_ADD));
    EXPECT_TRUE(added.flags & NIF_TIP) << "the tip comes with the add";
    EXPECT_GE(added.at - calls[2].at, 900u) << "a second between attempts";
    EXPECT_GE(calls[2].at - calls[0].at, 900u);
    EXPECT_TRUE(added.flags & NIF_SHOWTIP) << "the tip shows with version 4 too";
    EXPECT_EQ(calls[5].message, static_cast<DWORD>(NIM_SETVERSION));
    EXPECT_EQ(calls[5].version, static_cast<UINT>(NOTIFYICON_VERSION_4));
    EXPECT_EQ(calls[6].message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_TRUE(calls[6].flags & NIF_INFO) << "the balloon that waited";

    TestSupport::PumpFor(1500ms);
    EXPECT_EQ(FakeShell::Calls().size(), 7u) << "no retry once the icon is there";
}

TEST(TrayIconRetry, AnAddThatFailsWhileAChangeWorksMeansTheIconIsThere) {
    FakeShell::Reset(0, true);
    TrayIcon tray(&FakeShell::Notify);
    tray.SetVisible(true);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return tray.Shown(); }, 5s));
    ASSERT_TRUE(FakeShell::Told(3));
    FakeShell::Forget();
    // The shell's broadcast after a DPI change, for an icon it still holds.
    SendMessageW(tray.Handle(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    ASSERT_TRUE(FakeShell::Told(3));
    const std::vector<Call> calls = FakeShell::Calls();
    EXPECT_EQ(calls[1].message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_TRUE(calls[1].flags & NIF_ICON) << "the icon reloaded for the new size";
    EXPECT_EQ(calls[2].message, static_cast<DWORD>(NIM_SETVERSION)) << "after every add";
    EXPECT_TRUE(tray.Shown());
    TestSupport::PumpFor(1500ms);
    EXPECT_EQ(FakeShell::Calls().size(), 3u) << "nothing to retry";
}

// Pumps this thread's messages for duration; true when a timer of window went off meanwhile.
bool TimerWentOff(HWND window, std::chrono::milliseconds duration) {
    bool wentOff = false;
    const auto deadline = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < deadline) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            wentOff = wentOff || (message.hwnd == window && message.message == WM_TIMER);
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return wentOff;
}

TEST(TrayIconRetry, HidingStopsTheRetries) {
    FakeShell::Reset(1000);
    {
        TrayIcon tray(&FakeShell::Notify);
        tray.SetVisible(true);
        // The add is refused first, and the icon hears so, before it is hidden: a hide that
        // came before the tray's thread ran would merge with the add, and nothing would be
        // refused or retried.
        ASSERT_TRUE(FakeShell::Told(2)) << "the add and the change, both refused";
        EXPECT_EQ(FakeShell::Calls()[0].message, static_cast<DWORD>(NIM_ADD));
        EXPECT_FALSE(tray.Shown());
        tray.SetVisible(false);
        FakeShell::Forget();
        // A retry comes a second after the refusal.
        EXPECT_FALSE(TimerWentOff(tray.Handle(), 1800ms)) << "a retry is still on its way";
        EXPECT_TRUE(FakeShell::Calls().empty());
    }
    EXPECT_EQ(FakeShell::Count(NIM_DELETE), 0u) << "nothing to remove from a shell that never had it";
}

TEST(TrayIconBalloon, TitleAndTextAreKeptAndShowingThemIsTheOneCall) {
    FakeShell::Reset(0);
    TrayIcon tray(&FakeShell::Notify);
    tray.SetVisible(true);
    ASSERT_TRUE(FakeShell::Told(2));
    for (int balloon = 0; balloon < 2; ++balloon) {
        FakeShell::Forget();
        tray.SetBalloonTitle(L"Starting Command Palette...");
        tray.SetBalloonHint(L"We could not find Command Palette running. We're attempting to start it now.");
        TestSupport::PumpFor(100ms);
        EXPECT_TRUE(FakeShell::Calls().empty()) << "setting them sends nothing";
        tray.ShowBalloonHint();
        ASSERT_TRUE(FakeShell::Told(1)) << "balloon " << balloon;
        const Call shown = FakeShell::Calls()[0];
        EXPECT_EQ(shown.message, static_cast<DWORD>(NIM_MODIFY));
        EXPECT_TRUE(shown.flags & NIF_INFO);
        EXPECT_EQ(shown.infoTitle, L"Starting Command Palette...");
        EXPECT_EQ(shown.info,
                  L"We could not find Command Palette running. We're attempting to start it now.");
        EXPECT_TRUE(shown.infoFlags & NIIF_RESPECT_QUIET_TIME) << "held back in the user's quiet time";
        EXPECT_TRUE(shown.flags & NIF_SHOWTIP) << "the tip stays after the balloon";
    }
}

TEST(TrayIconHungShell, NothingWaitsOnItTheLatestBalloonWinsAndTheEndIsBounded) {
    FakeShell::Reset(0);
    const Tarn::UniqueHandle<HANDLE, CloseHandle> answer(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    {
        TrayIcon tray(&FakeShell::Notify);
        tray.SetVisible(true);
        ASSERT_TRUE(FakeShell::Told(2));
        FakeShell::Forget();
        FakeShell::HangOn(answer.get());
        tray.SetBalloonHint(L"first");
        tray.ShowBalloonHint();
        ASSERT_TRUE(FakeShell::Told(1)) << "the first balloon hangs in the shell";
        const ULONGLONG began = GetTickCount64();
        for (const wchar_t* text : {L"first", L"second", L"third"}) {
            tray.SetHint(text);
            tray.SetBalloonHint(text);
            tray.ShowBalloonHint();
        }
        EXPECT_LT(GetTickCount64() - began, 1000u) << "the calls waited for the shell";
        EXPECT_TRUE(FakeShell::Told(1)) << "nothing else was tried while it hung";
        SetEvent(answer.get());
        ASSERT_TRUE(FakeShell::Told(3));
        const std::vector<Call> calls = FakeShell::Calls();
        EXPECT_EQ(calls[0].info, L"first");
        EXPECT_EQ(calls[1].flags, static_cast<UINT>(NIF_TIP | NIF_SHOWTIP)) << "the latest tip, once";
        EXPECT_EQ(calls[2].info, L"third") << "the latest balloon, once";

        // A shell that hangs at the end holds the removal for two seconds at most.
        ResetEvent(answer.get());
        FakeShell::Forget();
        tray.SetBalloonHint(L"hangs");
        tray.ShowBalloonHint();
        ASSERT_TRUE(FakeShell::Told(1));
    }
    const ULONGLONG hungAt = FakeShell::Calls()[0].at;
    EXPECT_LT(GetTickCount64() - hungAt, Tarn::Ui::RemovalMilliseconds + 1500u)
        << "the end waited for the shell";
    SetEvent(answer.get()); // lets the thread left behind make its removal and end
    EXPECT_TRUE(TestSupport::PumpUntil([] { return FakeShell::Count(NIM_DELETE) == 1; }, 5s));
}

TEST(TrayIconWindow, IgnoresACloseRequestFromOutside) {
    FakeShell::Reset(0);
    TrayIcon tray(&FakeShell::Notify);
    tray.SetVisible(true);
    HWND window = tray.Handle();
    PostMessageW(window, WM_CLOSE, 0, 0);
    TestSupport::PumpFor(200ms);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(FakeShell::Count(NIM_DELETE), 0u);
}

using IconHandle = Tarn::UniqueHandle<HICON, DestroyIcon>;
using BitmapHandle = Tarn::UniqueHandle<HBITMAP, DeleteObject>;
using DcHandle = Tarn::UniqueHandle<HDC, DeleteDC>;
using ModuleHandle = Tarn::UniqueHandle<HMODULE, FreeLibrary>;

// The pixels (0xRRGGBB) of icon as the user sees it, drawn at size on white.
std::vector<std::uint32_t> DrawnOnWhite(HICON icon, int size) {
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = size;
    format.bmiHeader.biHeight = -size;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const BitmapHandle canvas(CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
    const DcHandle dc(CreateCompatibleDC(nullptr));
    if (!canvas || !dc)
        return {};
    const HGDIOBJ before = SelectObject(dc.get(), canvas.get());
    auto* pixels = static_cast<std::uint32_t*>(bits);
    std::fill_n(pixels, size * size, 0xFFFFFFu);
    DrawIconEx(dc.get(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    GdiFlush();
    std::vector<std::uint32_t> drawn(pixels, pixels + size * size);
    SelectObject(dc.get(), before);
    for (std::uint32_t& pixel : drawn)
        pixel &= 0xFFFFFF;
    return drawn;
}

bool IsGrey(std::uint32_t rgb) {
    const int r = static_cast<int>(rgb >> 16 & 0xFF), g = static_cast<int>(rgb >> 8 & 0xFF),
              b = static_cast<int>(rgb & 0xFF);
    return std::abs(r - g) <= 2 && std::abs(g - b) <= 2;
}

TEST(TrayIconPaused, TheDimmedIconIsTheProgramsOwnInGreyAndFainterWithAPauseMark) {
    const ModuleHandle exe(LoadLibraryExW((TestSupport::BuildFolder() + L"\\Vantle.exe").c_str(), nullptr,
                                          LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(exe);
    for (const int size : {16, 20, 24, 32, 40}) {
        SCOPED_TRACE(std::to_string(size) + " pixels");
        const IconHandle usual(
            static_cast<HICON>(LoadImageW(exe.get(), L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
        const IconHandle dimmed(Tarn::Ui::LoadDimmedIcon(exe.get(), L"MAINICON", size));
        ASSERT_TRUE(usual);
        ASSERT_TRUE(dimmed);
        const std::vector<std::uint32_t> before = DrawnOnWhite(usual.get(), size),
                                         after = DrawnOnWhite(dimmed.get(), size);
        ASSERT_EQ(after.size(), before.size());
        const std::size_t centre = static_cast<std::size_t>(size / 2 * size + size / 4);
        EXPECT_FALSE(IsGrey(before[centre])) << std::hex << before[centre] << ": the usual icon is teal";
        EXPECT_TRUE(std::all_of(after.begin(), after.end(), IsGrey)) << "every pixel grey";
        EXPECT_GT(after[centre] & 0xFF, 0xA0u) << std::hex << after[centre] << ": faint on white";
        EXPECT_GT(std::count(after.begin(), after.end(), 0x202020u), size) << "the pause mark's dark square";
    }
    EXPECT_EQ(Tarn::Ui::LoadDimmedIcon(exe.get(), L"NOSUCHICON", 16), nullptr);
}

TEST(TrayIconPaused, DimmingChangesTheIconOnceAndBack) {
    FakeShell::Reset(0);
    TrayIcon tray(&FakeShell::Notify);
    tray.SetVisible(true);
    ASSERT_TRUE(FakeShell::Told(2));
    FakeShell::Forget();
    for (bool dimmed : {true, true, false, false}) {
        tray.SetDimmed(dimmed);
        EXPECT_EQ(tray.Dimmed(), dimmed);
        TestSupport::PumpFor(50ms); // each change reaches the shell before the next
    }
    ASSERT_TRUE(FakeShell::Told(2)) << "one change each way";
    for (const Call& call : FakeShell::Calls()) {
        EXPECT_EQ(call.message, static_cast<DWORD>(NIM_MODIFY));
        EXPECT_TRUE(call.flags & NIF_ICON);
    }
}

// Sends the icon's window one report as the shell would with its protocol.
void Report(const TrayIcon& tray, UINT report, bool version4) {
    if (version4)
        SendMessageW(tray.Handle(), Tarn::Ui::TrayCallbackMessage, MAKEWPARAM(40, 700),
                     MAKELPARAM(report, 1));
    else
        SendMessageW(tray.Handle(), Tarn::Ui::TrayCallbackMessage, 1, report);
}

TEST(TrayIconProtocol, TheIconSpeaksVersion4WhereTheShellDoesAndTheClassicOneElsewhere) {
    for (const bool version4 : {true, false}) {
        SCOPED_TRACE(version4 ? "version 4" : "classic");
        FakeShell::Reset(0, false, version4);
        TrayIcon tray(&FakeShell::Notify);
        int clicks = 0;
        tray.OnClick = [&] { ++clicks; };
        tray.SetVisible(true);
        ASSERT_TRUE(FakeShell::Told(2));
        // A mouse click as each protocol reports it.
        for (const UINT report : {UINT{WM_LBUTTONDOWN}, UINT{WM_LBUTTONUP}, UINT{NIN_SELECT}})
            Report(tray, report, version4);
        EXPECT_EQ(clicks, 1);
        // Enter on the icon, which the classic protocol cannot report.
        Sleep(GetDoubleClickTime() + 50);
        Report(tray, NIN_KEYSELECT, version4);
        Report(tray, NIN_KEYSELECT, version4);
        EXPECT_EQ(clicks, version4 ? 2 : 1) << "one Enter, one activation";
    }
}

TEST(TrayIconScale, TheIconIsLoadedAgainWhenTheScaleOrTheDisplaysChange) {
    FakeShell::Reset(0);
    TrayIcon tray(&FakeShell::Notify);
    tray.SetVisible(true);
    ASSERT_TRUE(FakeShell::Told(2));
    FakeShell::Forget();
    RECT suggested{0, 0, 100, 100};
    SendMessageW(tray.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    TestSupport::PumpFor(50ms);
    SendMessageW(tray.Handle(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));
    ASSERT_TRUE(FakeShell::Told(2));
    for (const Call& call : FakeShell::Calls()) {
        EXPECT_EQ(call.message, static_cast<DWORD>(NIM_MODIFY));
        EXPECT_EQ(call.flags, static_cast<UINT>(NIF_ICON | NIF_SHOWTIP));
    }
}

// Without NIF_SHOWTIP a change of a version-4 icon turns its standard tip off for good on
// Windows, so "Vantle (paused)" would never be seen. Wine shows the tip either way: the
// flags the shell is given are what this can check.
TEST(TrayIconTip, EveryChangeOfTheIconKeepsItsStandardTip) {
    FakeShell::Reset(0, true); // an icon the shell already holds: the add becomes a change
    TrayIcon tray(&FakeShell::Notify);
    tray.SetHint(L"Vantle");
    tray.SetVisible(true);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return tray.Shown(); }, 5s));
    tray.SetHint(L"Vantle (paused)");
    tray.SetDimmed(true);
    TestSupport::PumpFor(50ms);
    RECT suggested{0, 0, 100, 100};
    SendMessageW(tray.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    TestSupport::PumpFor(50ms);
    SendMessageW(tray.Handle(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    TestSupport::PumpFor(50ms);
    tray.SetBalloonHint(L"balloon");
    tray.ShowBalloonHint();
    // The add's change, the tip and icon, the scale, the shell's return, the balloon.
    ASSERT_TRUE(TestSupport::PumpUntil([] { return FakeShell::Count(NIM_MODIFY) >= 5; }, 5s))
        << FakeShell::Count(NIM_MODIFY) << " changes";
    EXPECT_EQ(FakeShell::ModifiesWithoutTheTip(), 0u) << "of " << FakeShell::Count(NIM_MODIFY) << " changes";
}

} // namespace
