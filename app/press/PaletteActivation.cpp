#include "PaletteActivation.h"

#include "MainWindowMessages.h"
#include "NotificationWatch.h"
#include "PressLog.h"

#include "Tarn.Handles.h"
#include "Tarn.LatestSlot.h"
#include "Tarn.ScopeExit.h"
#include "Tarn.Windows.MessageThread.h"
#include "Tarn.Windows.Processes.h"
#include "Tarn.Windows.Shell.h"
#include "Tarn.Windows.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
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
    Tarn::Windows::EnumerateWindows([&found](HWND window, bool& continueEnumeration) {
        if (Tarn::Windows::GetWindowTitle(window) == PaletteTitle) {
            found = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(window));
            continueEnumeration = false;
        }
    });
    return reinterpret_cast<HWND>(static_cast<std::intptr_t>(found));
}

namespace {

bool IsPaletteProcess(DWORD process, std::wstring_view image) {
    return process && IsPaletteImage(Tarn::Windows::Processes::ImageOfProcess(process), image);
}

} // namespace

PaletteSearch FindCommandPalette(std::wstring_view image, PaletteLook look) {
    // Each process is asked about once, by the system: never the palette, which may hang.
    const bool byTitle = look != PaletteLook::ByProcess, byProcess = look != PaletteLook::ByTitle;
    PaletteSearch found;
    std::vector<DWORD> asked;
    Tarn::Windows::EnumerateWindows([&](HWND window, bool& continueEnumeration) {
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
    });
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
constexpr UINT SummonRequest = WM_APP + 2;       // lParam: when its event was set; the rest in SummonOrders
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
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, AnswerMilliseconds,
                               &result) != 0;
}

// Runs on the foreground helper: activating a window of another thread calls into that
// thread and waits for it, and nothing may wait for that.
void BringForward(HWND window) {
    // A cloaked window is one its program hides: activated, it takes the keys unseen.
    if (Tarn::Windows::IsCloaked(window).value_or(false))
        return;
    if (!Answers(window))
        return;
    // The press's right, or the one granted to this program, is usually enough; joining
    // another thread's input is kept for when it is not, as it ties this thread to that one.
    if (SetForegroundWindow(window)) {
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS);
        return;
    }
    HWND foreground = GetForegroundWindow();
    const DWORD target = foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0;
    const DWORD self = GetCurrentThreadId();
    // Joining the foreground thread's input lets this thread hand the foreground on, but
    // ties this thread to that one: only with a thread that answers.
    const bool attached =
        target && target != self && Answers(foreground) && AttachThreadInput(self, target, TRUE);
    // Let go however this ends: left joined, this thread would share that one's input
    // state, and wait with it, from then on.
    const Tarn::ScopeExit detach([&] {
        if (attached)
            AttachThreadInput(self, target, FALSE);
    });
    SetForegroundWindow(window);
    SetActiveWindow(window);
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS);
}

// The palette's windows in sight: its dock bars, its settings window, a dialog of its own,
// and its main window once it is up.
std::vector<HWND> WindowsInSight(DWORD process) {
    std::vector<HWND> found;
    Tarn::Windows::EnumerateWindows([&](HWND window, bool&) {
        if (Tarn::Windows::ProcessOfWindow(window) == process && Tarn::Windows::InSight(window))
            found.push_back(window);
    });
    return found;
}

// What the helper looks for after the show event: the palette's main window when it is
// known, otherwise a window of its process that was not in sight before the event.
struct SummonOrder {
    DWORD process = 0;
    HWND mainWindow = nullptr;
    std::vector<HWND> before;
};
// From the main thread to the helper, the latest winning.
Tarn::LatestSlot<SummonOrder> SummonOrders;
// The main window the helper saw come up, for the main thread to check and keep.
std::atomic<HWND> SeenMainWindow{nullptr};

HWND CameIntoSight(const SummonOrder& order) {
    if (order.mainWindow)
        return Tarn::Windows::InSight(order.mainWindow) ? order.mainWindow : nullptr;
    for (HWND window : WindowsInSight(order.process))
        if (std::ranges::find(order.before, window) == order.before.end())
            return window;
    return nullptr;
}

// Runs on the foreground helper after the palette's show event was set: waits, bounded,
// for the palette to come into sight, brings it forward when it stays behind, and tells
// the main window when it never came.
void Summon(const SummonOrder& order, ULONGLONG eventSetAt) {
    for (;;) {
        HWND seen = CameIntoSight(order);
        if (seen || GetTickCount64() - eventSetAt >= SummonMilliseconds) {
            HWND main = PublishedMainWindow();
            if (seen && !order.mainWindow && main) {
                SeenMainWindow.store(seen);
                PostMessageW(main, WM_PALETTE_WINDOW, 0, 0); // carries nothing: the main thread checks it
            }
            switch (AfterShowEvent(seen != nullptr, seen && GetForegroundWindow() == seen)) {
            case SummonFollowUp::Nothing:
                return;
            case SummonFollowUp::BringForward:
                BringForward(seen);
                return;
            case SummonFollowUp::OpenRunning:
                if (main)
                    PostMessageW(main, WM_PALETTE_UNREACHED, 0, 0);
                return;
            }
        }
        Sleep(SummonLookMilliseconds);
    }
}

// Milliseconds from since to now; none when since is later, so a stamp and the clock
// read on two threads never wrap.
ULONGLONG Elapsed(ULONGLONG since, ULONGLONG now) {
    return now > since ? now - since : 0;
}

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
std::optional<Tarn::Windows::MessageThread> ForegroundHelper;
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
                 if (request.message == SummonRequest) {
                     if (const std::unique_ptr<SummonOrder> order = SummonOrders.Take())
                         Summon(*order, askedAt);
                 } else
                     BringForward(reinterpret_cast<HWND>(request.wParam));
                 state->busySince.store(0);
             },
         .tearDown = [state] { HelperEnded(*state); },
         .stackBytes = 64 * Tarn::Windows::KiB}, // a few calls of the system's, with one window each
        HelperStartMilliseconds);
    ForegroundHelperState = state;
    return started;
}

} // namespace

int AbandonedForegroundHelpers() {
    return AbandonedHelpers.load();
}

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

} // namespace

void ForceForeground(HWND window) {
    // Lets the palette take the foreground itself when it reacts to the click.
    if (const DWORD process = Tarn::Windows::ProcessOfWindow(window))
        AllowSetForegroundWindow(process);
    PostToHelper(BringForwardRequest, reinterpret_cast<WPARAM>(window));
}

void PaletteUnreached() {
    Tarn::Windows::Shell::OpenInBackground(PaletteUri);
}

namespace {

// The main thread's: the palette process found last, with one of its top-level windows,
// and its main window once it was seen coming up after the show event (the palette hides
// that window and never closes it). The handle keeps the process's id from going to
// another while it is held.
struct KnownPalette {
    std::wstring image; // what it was found by
    DWORD process = 0;
    HWND window = nullptr;
    HWND mainWindow = nullptr;
    Tarn::UniqueHandle<HANDLE, CloseHandle> handle;
    Tarn::UniqueHandle<HANDLE, CloseHandle> showEvent; // held once it was set beside this process

    // Whether it still runs with that window, asking the system only.
    bool StillThere(std::wstring_view byImage) const {
        return handle && image == byImage && WaitForSingleObject(handle.get(), 0) == WAIT_TIMEOUT &&
               IsWindow(window) && Tarn::Windows::ProcessOfWindow(window) == process;
    }
    void Remember(std::wstring_view byImage, const PaletteSearch& search) {
        if (search.process == process && handle && image == byImage)
            return;
        image = byImage;
        process = search.process;
        window = search.processWindow;
        mainWindow = nullptr;
        showEvent.reset();
        handle.reset(process ? OpenProcess(SYNCHRONIZE, FALSE, process) : nullptr);
    }
    // The main window, checked again: still the running palette's; 0 when not known.
    HWND MainWindow() {
        if (mainWindow && !(handle && WaitForSingleObject(handle.get(), 0) == WAIT_TIMEOUT &&
                            IsWindow(mainWindow) && Tarn::Windows::ProcessOfWindow(mainWindow) == process))
            mainWindow = nullptr;
        return mainWindow;
    }
};
KnownPalette LastPalette;

using OwnedHandle = Tarn::UniqueHandle<HANDLE, CloseHandle>;

// What the hook's thread uses at the press that fires: the palette's process, held so
// that its id cannot go to another, its show event (none for the old kind) and the window
// whose coming to the front ends the hand-off. Made by the main thread and never changed
// once published.
struct PressSnapshot {
    OwnedHandle process;
    OwnedHandle showEvent;
    DWORD processId = 0;
    HWND window = nullptr;
};

// The published snapshot, and how many reads of it the hook's thread has under way: a
// snapshot replaced while a read may hold it is freed only once none is under way.
std::atomic<const PressSnapshot*> Published{nullptr};
std::atomic<int> PublishedReaders{0};
// Show events the hook set while it held the press, counted; the main thread compares.
std::atomic<unsigned> EventsSetInPress{0};

// The main thread's: what it published, and the snapshots it replaced and may not free
// yet. Never destroyed: a hook's thread that outlives the program's end may still read.
struct PublishedKey {
    DWORD process = 0;
    HWND window = nullptr;
    bool showEvent = false;
    bool operator==(const PublishedKey&) const = default;
};
PublishedKey PublishedNow;
std::vector<std::unique_ptr<const PressSnapshot>>& Retired() {
    static auto* const retired = new std::vector<std::unique_ptr<const PressSnapshot>>;
    return *retired;
}
unsigned EventsSetSeen = 0;

OwnedHandle Duplicate(HANDLE handle) {
    OwnedHandle copy;
    if (!handle || !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), copy.put(), 0, FALSE,
                                    DUPLICATE_SAME_ACCESS))
        return OwnedHandle();
    return copy;
}

// Publishes what the hook's thread may use for the next press, or nothing when key is
// empty; process is a handle of key's process, event the show event or none.
void Publish(const PublishedKey& key, HANDLE process, HANDLE event) {
    if (key == PublishedNow)
        return;
    auto next = std::make_unique<PressSnapshot>();
    next->process = Duplicate(process);
    next->showEvent = Duplicate(event);
    next->processId = key.process;
    next->window = key.window;
    const bool usable = key.process && key.window && next->process && (!key.showEvent || next->showEvent);
    Retired().emplace_back(Published.exchange(usable ? next.release() : nullptr));
    PublishedNow = usable ? key : PublishedKey{};
    // A read that starts from now on sees the new one.
    if (PublishedReaders.load() == 0)
        Retired().clear();
}

void PublishTodays() {
    HWND main = LastPalette.MainWindow();
    if (!main || !LastPalette.showEvent)
        Publish({}, nullptr, nullptr);
    else
        Publish({.process = LastPalette.process, .window = main, .showEvent = true}, LastPalette.handle.get(),
                LastPalette.showEvent.get());
}

void PublishOldKind(HWND titled) {
    const DWORD process = Tarn::Windows::ProcessOfWindow(titled);
    if (PublishedNow == PublishedKey{.process = process, .window = titled, .showEvent = false})
        return;
    // Opened by its id, then checked to be still the window's: an id that went to
    // another process in between fails the check.
    const OwnedHandle handle(process ? OpenProcess(SYNCHRONIZE, FALSE, process) : nullptr);
    const bool same = handle && Tarn::Windows::ProcessOfWindow(titled) == process;
    Publish({.process = same ? process : 0, .window = titled, .showEvent = false}, handle.get(), nullptr);
}

// Whether window is the palette's main window, or the old kind's titled one.
bool IsPaletteMain(HWND window, HWND main) {
    return window && (window == main || Tarn::Windows::GetWindowTitle(window) == PaletteTitle);
}

// The last window in front that was not the palette, as the notification watch followed
// the foreground; 0 when it is gone, or none is known.
HWND WindowToGoBackTo(HWND main) {
    const NotificationWatch::Fronts fronts = NotificationWatch::LastFronts();
    HWND candidate = IsPaletteMain(fronts.newest, main) ? fronts.previous : fronts.newest;
    if (!candidate || IsPaletteMain(candidate, main) || !IsWindow(candidate))
        return nullptr;
    return candidate;
}

} // namespace

HWND GrantThePress() {
    PublishedReaders.fetch_add(1);
    // Counted off however this ends: a read left counted would keep every replaced
    // snapshot from being freed.
    const Tarn::ScopeExit readDone([] { PublishedReaders.fetch_sub(1); });
    const PressSnapshot* snapshot = Published.load();
    HWND foreground = GetForegroundWindow();
    const PressFacts facts{
        .known = snapshot != nullptr,
        .running = snapshot && WaitForSingleObject(snapshot->process.get(), 0) == WAIT_TIMEOUT,
        .showEvent = snapshot && snapshot->showEvent,
        .windowInFront = snapshot && foreground == snapshot->window,
    };
    const PressWork work = ChoosePressWork(facts);
    if (work.grant)
        AllowSetForegroundWindow(snapshot->processId);
    if (work.setEvent && SetEvent(snapshot->showEvent.get()))
        EventsSetInPress.fetch_add(1);
    return work.handOff ? snapshot->window : nullptr;
}

void HandOffThePress(HWND window) {
    if (!window)
        return;
    // The performance counter, as the tick count moves in steps of up to 16 ms.
    LARGE_INTEGER frequency{}, start{}, now{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (;;) {
        QueryPerformanceCounter(&now);
        const auto elapsed = static_cast<unsigned long long>((now.QuadPart - start.QuadPart) * 1000 /
                                                             std::max<LONGLONG>(frequency.QuadPart, 1));
        if (HandOffEnds(elapsed, GetForegroundWindow() == window))
            return;
        Sleep(1);
    }
}

void PaletteWindowSeen() {
    HWND seen = SeenMainWindow.exchange(nullptr);
    if (!seen || !LastPalette.process || Tarn::Windows::ProcessOfWindow(seen) != LastPalette.process)
        return;
    LastPalette.mainWindow = seen;
    PublishTodays();
}

void WithdrawPressSnapshot() {
    Publish({}, nullptr, nullptr);
}

namespace {

// Carries out the way chosen, with what the look found, and says what came of it.
PressOutcome Carry(PaletteWay way, const PaletteSearch& search, HWND main, HWND goBackTo,
                   OwnedHandle showEvent) {
    switch (way) {
    case PaletteWay::PutAway:
        // The palette hides itself once it is no longer in front.
        ForceForeground(goBackTo);
        return PressOutcome::PutAway;
    case PaletteWay::ShownInPress:
    case PaletteWay::ShowEvent: {
        // Windows of the palette in sight before the event are never the palette coming up.
        SummonOrder order{.process = search.process, .mainWindow = main, .before = {}};
        if (!main)
            order.before = WindowsInSight(search.process);
        if (way == PaletteWay::ShowEvent) {
            AllowSetForegroundWindow(search.process); // it takes the foreground itself
            if (!SetEvent(showEvent.get())) {
                PaletteUnreached();
                return PressOutcome::OpenedRunning;
            }
        }
        LastPalette.showEvent = std::move(showEvent);
        SummonOrders.Put(std::move(order));
        PostToHelper(SummonRequest, 0);
        PublishTodays();
        return PressOutcome::ShowEvent;
    }
    case PaletteWay::TrayClick:
        PublishOldKind(search.titled);
        SendTrayClick(search.titled);
        ForceForeground(search.titled);
        return PressOutcome::Clicked;
    case PaletteWay::OpenRunning:
        WithdrawPressSnapshot();
        PaletteUnreached(); // it runs: no word about starting it
        return PressOutcome::OpenedRunning;
    case PaletteWay::Start:
        break;
    }
    WithdrawPressSnapshot();
    // Asked at each activation, so a palette installed meanwhile is started at the next.
    // Without a handler the shell could only put up a box of its own about the address.
    if (!Tarn::Windows::Shell::HasHandler(PaletteScheme))
        return PressOutcome::NotInstalled;
    Tarn::Windows::Shell::OpenInBackground(PaletteUri); // the shell may be slow or hung
    return PressOutcome::Started;
}

} // namespace

PressOutcome OpenCommandPalette(PaletteRequest request, const PaletteNames& names) {
    bool eventSetInPress = false;
    if (request == PaletteRequest::Shortcut) {
        const unsigned set = EventsSetInPress.load();
        eventSetInPress = set != EventsSetSeen;
        EventsSetSeen = set;
    }
    // Each look is only as wide as the choice needs. The event first: any program of the
    // session may have made one of that name, so it counts only beside a palette process,
    // and the palette found last is asked about before every window is.
    OwnedHandle showEvent(OpenEventW(EVENT_MODIFY_STATE, FALSE, names.showEvent));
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
    // In front means the palette's main window, or the old kind's titled one: any other
    // window of the palette is an ordinary window to bring it up over and go back to.
    HWND main = search.process == LastPalette.process ? LastPalette.MainWindow() : nullptr;
    HWND foreground = GetForegroundWindow();
    const bool paletteInFront = IsPaletteMain(foreground, main);
    HWND goBackTo = request == PaletteRequest::Shortcut && paletteInFront ? WindowToGoBackTo(main) : nullptr;
    const PaletteFindings found{
        .paletteProcess = search.process != 0, // not looked for beside a titled window without the event
        .showEvent = static_cast<bool>(showEvent),
        .titledWindow = search.titled != nullptr, // not looked for when the event was enough
        .paletteInFront = paletteInFront,
        .earlierWindow = goBackTo != nullptr,
        .eventSetInPress = eventSetInPress,
    };
    const PaletteWay way = ChoosePaletteWay(request, found);
    const PressOutcome outcome = Carry(way, search, main, goBackTo, std::move(showEvent));
    PressLog::Activated(request, outcome);
    return outcome;
}

} // namespace MainUI
