// The top-level window helpers and the palette search against real windows.
#include "MainUI.h"
#include "Tarn.Windows.h"
#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

using TestSupport::RecordingWindow;
using namespace std::chrono_literals;

namespace {

Tarn::Windows::TWindowEnumProc Callable(std::function<void(HWND, bool&)> body) {
    return std::make_shared<const std::function<void(HWND, bool&)>>(std::move(body));
}

std::vector<HWND> AllTopLevelWindows() {
    std::vector<HWND> windows;
    Tarn::Windows::EnumerateWindows(Callable([&](HWND window, bool&) { windows.push_back(window); }));
    return windows;
}

TEST(EnumerateWindows, IncludesHiddenWindowsAndStopsWhenAsked) {
    RecordingWindow hidden(L"hidden window");
    const auto all = AllTopLevelWindows();
    EXPECT_NE(std::find(all.begin(), all.end(), hidden.Handle()), all.end());
    ASSERT_GE(all.size(), 2u);

    int calls = 0;
    Tarn::Windows::EnumerateWindows(Callable([&](HWND, bool& continueEnumeration) {
        ++calls;
        continueEnumeration = calls < 2;
    }));
    EXPECT_EQ(calls, 2);
}

TEST(EnumerateWindows, ExceptionFromTheCallableReachesTheCallerAfterTheEnumeration) {
    RecordingWindow a(L"a"), b(L"b");
    int calls = 0;
    EXPECT_THROW(Tarn::Windows::EnumerateWindows(Callable([&](HWND, bool&) {
                     if (++calls == 2)
                         throw std::runtime_error("from the callable");
                 })),
                 std::runtime_error);
    EXPECT_EQ(calls, 2) << "the enumeration stops at the exception";
}

TEST(GetWindowTitle, ReadsAtMost255Characters) {
    RecordingWindow empty(L"");
    EXPECT_EQ(Tarn::Windows::GetWindowTitle(empty.Handle()), L"");
    const std::wstring longTitle(300, L'x');
    RecordingWindow longOne(longTitle.c_str());
    EXPECT_EQ(Tarn::Windows::GetWindowTitle(longOne.Handle()), std::wstring(255, L'x'));
    RecordingWindow plain(L"Command Palette");
    EXPECT_EQ(Tarn::Windows::GetWindowTitle(plain.Handle()), L"Command Palette");
}

TEST(GetCommandPaletteAppHWND, NoWindowMeansZero) { EXPECT_EQ(MainUI::GetCommandPaletteAppHWND(), nullptr); }

TEST(GetCommandPaletteAppHWND, OnlyTheExactTitleMatches) {
    const std::array<const wchar_t*, 5> nearMisses{L"command palette", L"COMMAND PALETTE", L"Command Palette ",
                                                   L" Command Palette", L"Command Palette - Settings"};
    std::vector<std::unique_ptr<RecordingWindow>> windows;
    for (const wchar_t* title : nearMisses)
        windows.push_back(std::make_unique<RecordingWindow>(title, true));
    EXPECT_EQ(MainUI::GetCommandPaletteAppHWND(), nullptr);

    RecordingWindow hiddenPalette(L"Command Palette");
    EXPECT_EQ(MainUI::GetCommandPaletteAppHWND(), hiddenPalette.Handle()) << "a hidden window matches";
}

TEST(GetCommandPaletteAppHWND, FirstInEnumerationOrderWins) {
    RecordingWindow first(L"Command Palette"), second(L"Command Palette");
    HWND expected = nullptr;
    for (HWND window : AllTopLevelWindows()) {
        if (window == first.Handle() || window == second.Handle()) {
            expected = window;
            break;
        }
    }
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(MainUI::GetCommandPaletteAppHWND(), expected);
}

TEST(SendTrayClick, PostsPressThenReleaseToALiveWindow) {
    RecordingWindow palette(L"Command Palette");
    MainUI::SendTrayClick(palette.Handle());
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return palette.received.size() >= 2; }, 2s));
    TestSupport::PumpFor(50ms);
    ASSERT_EQ(palette.received.size(), 2u);
    EXPECT_EQ(palette.received[0].message, 0x0401u);
    EXPECT_EQ(palette.received[0].wParam, 0u);
    EXPECT_EQ(palette.received[0].lParam, 0x0201);
    EXPECT_EQ(palette.received[1].message, 0x0401u);
    EXPECT_EQ(palette.received[1].lParam, 0x0202);
}

TEST(SendTrayClick, PostsNothingToADestroyedWindow) {
    RecordingWindow palette(L"Command Palette");
    HWND gone = palette.Handle();
    palette.Destroy();
    MainUI::SendTrayClick(gone);
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0x0401, 0x0401, PM_NOREMOVE));
}

TEST(ForceForeground, AWindowThatIsGoneChangesNothingAndTheNextOneIsBroughtForward) {
    RecordingWindow front(L"other", true);
    MainUI::ForceForeground(front.Handle());
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return GetForegroundWindow() == front.Handle(); }, 2s));
    HWND gone = nullptr;
    {
        RecordingWindow palette(L"Command Palette", true);
        gone = palette.Handle();
    }
    MainUI::ForceForeground(gone);
    TestSupport::PumpFor(300ms);
    EXPECT_EQ(GetForegroundWindow(), front.Handle()) << "the stale handle moved the foreground";
    RecordingWindow palette(L"Command Palette", true);
    MainUI::ForceForeground(palette.Handle());
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return GetForegroundWindow() == palette.Handle(); }, 2s))
        << "the foreground helper still serves";
}

TEST(ForceForeground, MakesAWindowOfThisThreadTheForegroundWindow) {
    RecordingWindow other(L"other", true), palette(L"Command Palette", true);
    MainUI::ForceForeground(other.Handle());
    MainUI::ForceForeground(palette.Handle());
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return GetForegroundWindow() == palette.Handle(); }, 2s));
}

} // namespace
