#include "PaletteActivation.h"

#include "MainUI.h"
#include "Texts.h"

#include "Tarn.Ui.MessageThread.h"
#include "Tarn.Windows.Shell.h"
#include "Tarn.Windows.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace MainUI {
namespace {

constexpr std::wstring_view PaletteTitle = L"Command Palette";
constexpr wchar_t PaletteScheme[] = L"x-cmdpal";
// The palette's tray icon reports to its window with this message, in the shell's classic form.
constexpr UINT PaletteTrayMessage = WM_USER + 1;

} // namespace

HWND GetCommandPaletteAppHWND() {
    // Window handles carry 32 significant bits and are sign-extended between 32- and
    // 64-bit processes, so the low half names the window in full.
    std::int32_t found = 0;
    Tarn::Windows::EnumerateWindows(std::make_shared<const std::function<void(HWND, bool&)>>(
        [&found](HWND window, bool& continueEnumeration) {
            if (Tarn::Windows::GetWindowTitle(window) == PaletteTitle) {
                found = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(window));
                continueEnumeration = false;
            }
        }));
    return reinterpret_cast<HWND>(static_cast<std::intptr_t>(found));
}

void SendTrayClick(HWND window) {
    if (!IsWindow(window))
        return;
    PostMessageW(window, PaletteTrayMessage, 0, WM_LBUTTONDOWN);
    PostMessageW(window, PaletteTrayMessage, 0, WM_LBUTTONUP);
}

namespace {

// How long the foreground work waits for a window to show it is taking messages.
constexpr UINT AnswerMilliseconds = 250;
// A foreground helper busy this long with one window is taken as stuck in it: it is left
// to itself and a new helper takes the next activations, up to a few such.
constexpr ULONGLONG StuckMilliseconds = 1000;
constexpr int MostAbandonedHelpers = 4;
// A request the helper takes up later than this is for a palette the user has stopped
// waiting for: a helper that was stuck drops what queued behind the window that kept it.
constexpr ULONGLONG StaleMilliseconds = 1000;
constexpr UINT BringForwardRequest = WM_APP + 1; // wParam: the window; lParam: when it was asked for
constexpr DWORD HelperStartMilliseconds = 2000;
constexpr DWORD StopForegroundMilliseconds = 500;

// Whether window's thread takes messages. A hung window, or one whose thread has stopped
// reading, makes every synchronous call into it wait.
bool Answers(HWND window) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, AnswerMilliseconds, &result) !=
           0;
}

// Runs on the foreground helper: activating a window of another thread calls into that
// thread and waits for it, and nothing may wait for that.
void BringForward(HWND window) {
    HWND foreground = GetForegroundWindow();
    const DWORD target = foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0;
    const DWORD self = GetCurrentThreadId();
    if (!Answers(window))
        return;
    // Joining the foreground thread's input lets this thread hand the foreground on, but
    // ties this thread to that one: only with a thread that answers.
    const bool attached = target && target != self && Answers(foreground) && AttachThreadInput(self, target, TRUE);
    SetForegroundWindow(window);
    SetActiveWindow(window);
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS);
    if (attached)
        AttachThreadInput(self, target, FALSE);
}

// What a helper and the main thread share: when the helper began its current window,
// and whether it was left behind in it.
struct HelperState {
    enum Phase { Working, Abandoned, Ended };
    std::atomic<ULONGLONG> busySince{0}; // 0 while idle
    std::atomic<int> phase{Working};
};

// Helpers left behind and still running: each takes itself off when it ends.
std::atomic<int> AbandonedHelpers{0};

// The main thread's.
std::optional<Tarn::Ui::MessageThread> ForegroundHelper;
std::shared_ptr<HelperState> ForegroundHelperState;

void Abandon(HelperState& state) {
    int working = HelperState::Working;
    if (state.phase.compare_exchange_strong(working, HelperState::Abandoned))
        ++AbandonedHelpers;
}

void HelperEnded(HelperState& state) {
    if (state.phase.exchange(HelperState::Ended) == HelperState::Abandoned)
        --AbandonedHelpers;
}

bool StartForegroundHelper() {
    auto state = std::make_shared<HelperState>();
    ForegroundHelper.emplace();
    const bool started = ForegroundHelper->Start(
        {.setUp = {},
         .threadMessage =
             [state](const MSG& request) {
                 if (request.message != BringForwardRequest)
                     return;
                 const ULONGLONG now = GetTickCount64();
                 if (now - static_cast<ULONGLONG>(request.lParam) > StaleMilliseconds)
                     return;
                 state->busySince.store(now | 1);
                 BringForward(reinterpret_cast<HWND>(request.wParam));
                 state->busySince.store(0);
             },
         .tearDown = [state] { HelperEnded(*state); },
         .stackBytes = 64 * Tarn::Ui::KiB}, // a few calls of the system's, with one window each
        HelperStartMilliseconds);
    ForegroundHelperState = state;
    return started;
}

} // namespace

int AbandonedForegroundHelpers() { return AbandonedHelpers.load(); }

void StopForegroundHelper() {
    if (ForegroundHelper)
        ForegroundHelper->Stop(StopForegroundMilliseconds);
    ForegroundHelper.reset();
}

void ForceForeground(HWND window) {
    // Lets the palette take the foreground itself when it reacts to the click.
    DWORD process = 0;
    if (GetWindowThreadProcessId(window, &process))
        AllowSetForegroundWindow(process);
    if (ForegroundHelper) {
        const ULONGLONG busySince = ForegroundHelperState->busySince.load();
        if (busySince && GetTickCount64() - busySince > StuckMilliseconds) {
            // Past a few stuck helpers, the click pair is all the palette gets.
            if (AbandonedHelpers.load() >= MostAbandonedHelpers)
                return;
            Abandon(*ForegroundHelperState);
            ForegroundHelper->Stop(0); // it ends by itself once the window lets it go
            ForegroundHelper.reset();
        }
    }
    if (!ForegroundHelper && !StartForegroundHelper())
        return;
    ForegroundHelper->Post(BringForwardRequest, reinterpret_cast<WPARAM>(window),
                           static_cast<LPARAM>(GetTickCount64()));
}

void OpenCommandPalette() {
    if (HWND palette = GetCommandPaletteAppHWND()) {
        SendTrayClick(palette);
        ForceForeground(palette);
        return;
    }
    // Asked at each activation, so a palette installed meanwhile is started at the next.
    // Without a handler the shell could only put up a box of its own about the address.
    if (!Tarn::Windows::Shell::HasHandler(PaletteScheme)) {
        if (MainForm)
            MainForm->ShowBalloon(
                Texts::Get(IDS_BALLOON_NOT_INSTALLED_TITLE).c_str(),
                Texts::Format(IDS_BALLOON_NOT_INSTALLED_TEXT, {Texts::ShowShortcut(MainForm->CurrentShortcut())}));
        return;
    }
    Tarn::Windows::Shell::OpenInBackground(PaletteUri); // the shell may be slow or hung
    if (MainForm)
        MainForm->ShowBalloon(Texts::Get(IDS_BALLOON_STARTING_TITLE).c_str(), Texts::Get(IDS_BALLOON_STARTING_TEXT));
}

} // namespace MainUI
