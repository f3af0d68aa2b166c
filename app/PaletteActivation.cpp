#include "PaletteActivation.h"

#include "AboutBox.h"
#include "MainUI.h"
#include "Texts.h"

#include "Tarn.Handles.h"
#include "Tarn.Ui.MessageThread.h"
#include "Tarn.Windows.Processes.h"
#include "Tarn.Windows.Shell.h"
#include "Tarn.Windows.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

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

namespace {

bool IsPaletteProcess(DWORD process, std::wstring_view image) {
    return process && IsPaletteImage(Tarn::Windows::Processes::ImageOfProcess(process), image);
}

// Whether window is one of the palette's, by its title or by its process.
bool IsPaletteWindow(HWND window, std::wstring_view image) {
    return Tarn::Windows::GetWindowTitle(window) == PaletteTitle ||
           IsPaletteProcess(Tarn::Windows::ProcessOfWindow(window), image);
}

} // namespace

PaletteSearch FindCommandPalette(std::wstring_view image, PaletteLook look) {
    // Each process is asked about once, by the system: never the palette, which may hang.
    const bool byTitle = look != PaletteLook::ByProcess, byProcess = look != PaletteLook::ByTitle;
    PaletteSearch found;
    std::vector<DWORD> asked;
    Tarn::Windows::EnumerateWindows(std::make_shared<const std::function<void(HWND, bool&)>>(
        [&](HWND window, bool& continueEnumeration) {
            if (byTitle && !found.titled && Tarn::Windows::GetWindowTitle(window) == PaletteTitle)
                found.titled = window;
            const DWORD process = byProcess && !found.process ? Tarn::Windows::ProcessOfWindow(window) : 0;
            if (process && std::ranges::find(asked, process) == asked.end()) {
                asked.push_back(process);
                if (IsPaletteProcess(process, image)) {
                    found.process = process;
                    found.processWindow = window;
                }
            }
            continueEnumeration = (byTitle && !found.titled) || (byProcess && !found.process);
        }));
    return found;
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
constexpr UINT SummonRequest = WM_APP + 2;       // wParam: the palette's process; lParam: when its event was set
// How long after its show event the palette has to come into sight, and how often the
// helper looks.
constexpr ULONGLONG SummonMilliseconds = 500;
constexpr DWORD SummonLookMilliseconds = 10;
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
    // A cloaked window is one its program hides: activated, it takes the keys unseen.
    if (Tarn::Windows::IsCloaked(window).value_or(false))
        return;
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

// A window of process in sight, or 0.
HWND WindowInSight(DWORD process) {
    HWND found = nullptr;
    Tarn::Windows::EnumerateWindows(std::make_shared<const std::function<void(HWND, bool&)>>(
        [&](HWND window, bool& continueEnumeration) {
            if (Tarn::Windows::ProcessOfWindow(window) == process && Tarn::Windows::InSight(window)) {
                found = window;
                continueEnumeration = false;
            }
        }));
    return found;
}

// Runs on the foreground helper after the palette's show event was set: waits, bounded,
// for the palette to come into sight, brings it forward when it stays behind, and tells
// the main window when it never came.
void Summon(DWORD process, ULONGLONG eventSetAt) {
    for (;;) {
        HWND seen = WindowInSight(process);
        if (seen || GetTickCount64() - eventSetAt >= SummonMilliseconds) {
            const bool inFront = seen && Tarn::Windows::ProcessOfWindow(GetForegroundWindow()) == process;
            switch (AfterShowEvent(seen != nullptr, inFront)) {
            case SummonFollowUp::Nothing:
                return;
            case SummonFollowUp::BringForward:
                BringForward(seen);
                return;
            case SummonFollowUp::OpenRunning:
                if (HWND main = PaletteRequestWindow.load())
                    PostMessageW(main, WM_PALETTE_UNREACHED, 0, 0);
                return;
            }
        }
        Sleep(SummonLookMilliseconds);
    }
}

// Milliseconds from since to now; none when since is later, so a stamp and the clock
// read on two threads never wrap.
ULONGLONG Elapsed(ULONGLONG since, ULONGLONG now) { return now > since ? now - since : 0; }

// What a helper and the main thread share: when the helper began its current window,
// and whether it was left behind in it.
struct HelperState {
    enum Phase { Working, Abandoned, Ended };
    std::atomic<ULONGLONG> busySince{0}; // 0 while idle; never later than the clock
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
                 if (request.message != BringForwardRequest && request.message != SummonRequest)
                     return;
                 const ULONGLONG now = GetTickCount64();
                 const auto askedAt = static_cast<ULONGLONG>(request.lParam);
                 if (Elapsed(askedAt, now) > StaleMilliseconds)
                     return;
                 // 0 means idle: the first millisecond after the system's start counts as the next.
                 state->busySince.store(now ? now : 1);
                 if (request.message == SummonRequest)
                     Summon(static_cast<DWORD>(request.wParam), askedAt);
                 else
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

namespace {

// Hands a request to the foreground helper, replacing one stuck in a window.
bool PostToHelper(UINT request, WPARAM wParam) {
    if (ForegroundHelper) {
        const ULONGLONG busySince = ForegroundHelperState->busySince.load();
        if (busySince && Elapsed(busySince, GetTickCount64()) > StuckMilliseconds) {
            // Past a few stuck helpers, the palette is left to come up by itself.
            if (AbandonedHelpers.load() >= MostAbandonedHelpers)
                return false;
            Abandon(*ForegroundHelperState);
            ForegroundHelper->Stop(0); // it ends by itself once the window lets it go
            ForegroundHelper.reset();
        }
    }
    if (!ForegroundHelper && !StartForegroundHelper())
        return false;
    return ForegroundHelper->Post(request, wParam, static_cast<LPARAM>(GetTickCount64()));
}

// The main thread's: the window in front when the shortcut last brought the palette up.
HWND EarlierForeground = nullptr;

} // namespace

void ForceForeground(HWND window) {
    // Lets the palette take the foreground itself when it reacts to the click.
    if (const DWORD process = Tarn::Windows::ProcessOfWindow(window))
        AllowSetForegroundWindow(process);
    PostToHelper(BringForwardRequest, reinterpret_cast<WPARAM>(window));
}

void PaletteUnreached() { Tarn::Windows::Shell::OpenInBackground(PaletteUri); }

namespace {

// The main thread's: the palette process found last, with one of its top-level windows.
// The handle keeps the process's id from going to another while it is held.
struct KnownPalette {
    std::wstring image; // what it was found by
    DWORD process = 0;
    HWND window = nullptr;
    Tarn::UniqueHandle<HANDLE, CloseHandle> handle;

    // Whether it still runs with that window, asking the system only.
    bool StillThere(std::wstring_view byImage) const {
        return handle && image == byImage && WaitForSingleObject(handle.get(), 0) == WAIT_TIMEOUT && IsWindow(window) &&
               Tarn::Windows::ProcessOfWindow(window) == process;
    }
    void Remember(std::wstring_view byImage, const PaletteSearch& search) {
        if (search.process == process && handle && image == byImage)
            return;
        image = byImage;
        process = search.process;
        window = search.processWindow;
        handle.reset(process ? OpenProcess(SYNCHRONIZE, FALSE, process) : nullptr);
    }
};
KnownPalette LastPalette;

} // namespace

void OpenCommandPalette(PaletteRequest request, const PaletteNames& names) {
    // Each look is only as wide as the choice needs. The event first: any program of the
    // session may have made one of that name, so it counts only beside a palette process,
    // and the palette found last is asked about before every window is.
    Tarn::UniqueHandle<HANDLE, CloseHandle> showEvent(OpenEventW(EVENT_MODIFY_STATE, FALSE, names.showEvent));
    PaletteSearch search;
    if (showEvent) {
        if (LastPalette.StillThere(names.image)) {
            search.process = LastPalette.process;
        } else {
            search = FindCommandPalette(names.image, PaletteLook::ByProcess);
            LastPalette.Remember(names.image, search);
        }
        if (!search.process)
            showEvent.reset(); // a squatter's
    }
    // Without the event, a titled window is the old kind's whatever runs beside it; only
    // without either does it matter whether a palette runs.
    if (!showEvent) {
        search = {.titled = GetCommandPaletteAppHWND()};
        if (!search.titled)
            search = FindCommandPalette(names.image, PaletteLook::ByProcess);
    }
    // A palette process in front is the one found, or the old kind by its title: a look that
    // found no process saw every window.
    HWND foreground = GetForegroundWindow();
    const bool paletteInFront =
        foreground && ((search.process && Tarn::Windows::ProcessOfWindow(foreground) == search.process) ||
                       Tarn::Windows::GetWindowTitle(foreground) == PaletteTitle);
    // Asked only when it can count: the shortcut, with the palette in front.
    const bool earlierWindow = request == PaletteRequest::Shortcut && paletteInFront && EarlierForeground &&
                               IsWindow(EarlierForeground) && !IsPaletteWindow(EarlierForeground, names.image);
    const PaletteFindings found{
        .paletteProcess = search.process != 0, // not looked for beside a titled window without the event
        .showEvent = static_cast<bool>(showEvent),
        .titledWindow = search.titled != nullptr, // not looked for when the event was enough
        .paletteInFront = paletteInFront,
        .earlierWindow = earlierWindow,
    };
    const PaletteWay way = ChoosePaletteWay(request, found);
    if (way == PaletteWay::PutAway) {
        About::Activated(request, PressOutcome::PutAway);
        // The palette hides itself once it is no longer in front.
        ForceForeground(EarlierForeground);
        return;
    }
    if (request == PaletteRequest::Shortcut && foreground && !paletteInFront)
        EarlierForeground = foreground;
    switch (way) {
    case PaletteWay::ShowEvent:
        AllowSetForegroundWindow(search.process); // it takes the foreground itself
        if (SetEvent(showEvent.get())) {
            About::Activated(request, PressOutcome::ShowEvent);
            PostToHelper(SummonRequest, search.process);
            return;
        }
        About::Activated(request, PressOutcome::OpenedRunning);
        PaletteUnreached();
        return;
    case PaletteWay::TrayClick:
        About::Activated(request, PressOutcome::Clicked);
        SendTrayClick(search.titled);
        ForceForeground(search.titled);
        return;
    case PaletteWay::OpenRunning:
        About::Activated(request, PressOutcome::OpenedRunning);
        PaletteUnreached(); // it runs: no word about starting it
        return;
    case PaletteWay::PutAway:
    case PaletteWay::Start:
        break;
    }
    // Asked at each activation, so a palette installed meanwhile is started at the next.
    // Without a handler the shell could only put up a box of its own about the address.
    if (!Tarn::Windows::Shell::HasHandler(PaletteScheme)) {
        About::Activated(request, PressOutcome::NotInstalled);
        if (MainForm)
            MainForm->ShowBalloon(
                Texts::Get(IDS_BALLOON_NOT_INSTALLED_TITLE).c_str(),
                Texts::Format(IDS_BALLOON_NOT_INSTALLED_TEXT, {Texts::ShowShortcut(MainForm->CurrentShortcut())}));
        return;
    }
    About::Activated(request, PressOutcome::Started);
    Tarn::Windows::Shell::OpenInBackground(PaletteUri); // the shell may be slow or hung
    if (MainForm)
        MainForm->ShowBalloon(Texts::Get(IDS_BALLOON_STARTING_TITLE).c_str(), Texts::Get(IDS_BALLOON_STARTING_TEXT));
}

} // namespace MainUI
