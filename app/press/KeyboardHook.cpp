#include "KeyboardHook.h"

#include "HookWatchdog.h"
#include "KeyboardChord.h"
#include "MainWindowMessages.h"
#include "NotificationWatch.h"
#include "PaletteActivation.h"
#include "PressLog.h"

#include "Tarn.LatestSlot.h"
#include "Tarn.Ui.Window.h"
#include "Tarn.Windows.MessageThread.h"
#include "Tarn.Windows.Processes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace MainUI {

static_assert(Keys::HcAction == HC_ACTION);
static_assert(Keys::KeyDownMessage == WM_KEYDOWN && Keys::KeyUpMessage == WM_KEYUP);
static_assert(Keys::SysKeyDownMessage == WM_SYSKEYDOWN && Keys::SysKeyUpMessage == WM_SYSKEYUP);
static_assert(Keys::LeftWin == VK_LWIN && Keys::RightWin == VK_RWIN);
static_assert(Keys::Shift == VK_SHIFT && Keys::Control == VK_CONTROL && Keys::Alt == VK_MENU);
static_assert(Keys::LeftControl == VK_LCONTROL && Keys::RightControl == VK_RCONTROL);
static_assert(Keys::LeftAlt == VK_LMENU && Keys::RightAlt == VK_RMENU);

HookReport HookStatus;

namespace {

constexpr DWORD StartMilliseconds = 5000;
constexpr UINT UseShortcutMessage = WM_APP + 1;     // wParam: the packed shortcut
constexpr UINT PauseMessage = WM_APP + 2;           // wParam: paused or not
constexpr UINT IgnoredProgramsMessage = WM_APP + 3; // a new list waits in IgnoredProgramsMailbox
constexpr UINT FullScreenRuleMessage = WM_APP + 4;  // wParam: full screen left alone or not
constexpr DWORD StopMilliseconds = 2000;
// The keyboard's place in the raw input tables: generic desktop controls, keyboard.
constexpr USHORT GenericDesktopPage = 0x01;
constexpr USHORT KeyboardUsage = 0x06;

bool IsKeyHeld(std::uint32_t vkCode) {
    return GetAsyncKeyState(static_cast<int>(vkCode)) < 0;
}

bool IsKeyDown(WPARAM message) {
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
}

struct HookThreadState;
void InstallHookOnThisThread(HookThreadState& state);
bool ProgramInFrontIsLeftAlone();
bool ShortcutIsLeftToProgramInFront();
// The state of the hook's thread, on that thread; null elsewhere.
extern thread_local HookThreadState* ThisThreadsHook;

// A hidden window of the hook's thread that sees every key-down the system delivers,
// through raw input, also while other programs have the keyboard.
class RawKeyboardWatch : public Tarn::Ui::Window {
public:
    RawKeyboardWatch() : watchdog_(GetTickCount64()) {
        CreateHandle({.className = L"VantleRawKeyboardWatch", .parent = HWND_MESSAGE});
        const RAWINPUTDEVICE keyboard{.usUsagePage = GenericDesktopPage,
                                      .usUsage = KeyboardUsage,
                                      .dwFlags = RIDEV_INPUTSINK,
                                      .hwndTarget = Handle()};
        registered_ = RegisterRawInputDevices(&keyboard, 1, sizeof keyboard);
    }
    ~RawKeyboardWatch() override {
        if (registered_) {
            const RAWINPUTDEVICE keyboard{.usUsagePage = GenericDesktopPage,
                                          .usUsage = KeyboardUsage,
                                          .dwFlags = RIDEV_REMOVE,
                                          .hwndTarget = nullptr};
            RegisterRawInputDevices(&keyboard, 1, sizeof keyboard);
        }
    }

    void HookSawKeyDown() { watchdog_.HookSawKeyDown(); }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static bool IsRawKeyDown(HRAWINPUT input) {
        RAWINPUT data{};
        UINT size = sizeof data;
        if (GetRawInputData(input, RID_INPUT, &data, &size, sizeof(RAWINPUTHEADER)) == static_cast<UINT>(-1))
            return false;
        return data.header.dwType == RIM_TYPEKEYBOARD && !(data.data.keyboard.Flags & RI_KEY_BREAK) &&
               IsKeyDown(data.data.keyboard.Message);
    }

    HookWatchdog watchdog_;
    BOOL registered_ = FALSE;
};

// The hook's thread's own state, made when the thread starts and released when it ends,
// so a thread that outlives a Stop which gave up on it never uses anything that is gone.
struct HookThreadState {
    HookHandleType HookHandle;
    // Tells of another desktop taking the keyboard (a lock, an elevation prompt): a key
    // released there never reaches the hook.
    Tarn::UniqueHandle<HWINEVENTHOOK, UnhookWinEvent> DesktopSwitchWatch;
    bool ChordActive = false;
    bool ChordKeyHeld = false;   // the shortcut's key, as the hook saw it: from its key-down until its key-up
    bool ChordKeyPassed = false; // a key-down of that press went on to the system
    bool AltGrControl = false;   // the left Ctrl that AltGr adds, as the hook saw it
    bool LeftControl = false;    // the left Ctrl the user pressed, as the hook saw it
    // For the Windows key alone: the press under way, as KeyboardChord keeps it.
    std::uint32_t WindowsPress = 0;
    bool OtherKeySincePress = false;
    std::uint32_t WindowsPressTime = 0;
    Shortcut Chord = DefaultShortcut;
    bool Paused = false; // no hook, no watch: every key passes
    std::optional<RawKeyboardWatch> Watch;
    ProgramList LeftAlone; // the programs in front of which the shortcut is left alone
    // The last window found in front, with its process and whether it is left alone.
    struct {
        HWND window = nullptr;
        DWORD process = 0;
        bool leftAlone = false;
        std::uint16_t nameTag = 0; // its image's name, as a press keeps it
    } InFront;
    bool LeaveFullScreenAlone = true; // the shortcut is left to a program in full screen
    Breakthrough FullScreenPresses;   // the presses so left, towards the three that take it anyway
    // Whether the press of the shortcut's key now held has been answered, and how: its
    // auto-repeats are the same press, answered alike and not counted again.
    bool PressAnswered = false;
    bool PressLeftToProgram = false;
    bool PressSwallowed = false; // in full screen, a shortcut Windows owns: it fires nothing

    // Starts from no chord: the events that made the one under way went by unseen, or
    // belonged to the shortcut or the state before.
    void ForgetChord() { SetChords({}); }

    ChordState Chords() const {
        return {.chordActive = ChordActive,
                .sHeld = ChordKeyHeld,
                .keyPassed = ChordKeyPassed,
                .altGrControl = AltGrControl,
                .leftControl = LeftControl,
                .windowsPress = WindowsPress,
                .otherKeySincePress = OtherKeySincePress,
                .windowsPressTime = WindowsPressTime};
    }
    void SetChords(const ChordState& chords) {
        ChordActive = chords.chordActive;
        ChordKeyHeld = chords.sHeld;
        ChordKeyPassed = chords.keyPassed;
        AltGrControl = chords.altGrControl;
        LeftControl = chords.leftControl;
        WindowsPress = chords.windowsPress;
        OtherKeySincePress = chords.otherKeySincePress;
        WindowsPressTime = chords.windowsPressTime;
    }
};

// A new list of programs on its way to the hook's thread: the main thread leaves it here
// and the hook's thread takes it, so no message carries a pointer.
Tarn::LatestSlot<ProgramList> IgnoredProgramsMailbox;

void StartWatching(HookThreadState& state) {
    try {
        state.Watch.emplace();
    } catch (...) {
        // Without its window the watch is missing; the hook still works.
    }
}

void SetPausedOnThisThread(HookThreadState& state, bool paused) {
    if (paused == state.Paused)
        return;
    state.Paused = paused;
    if (paused) {
        state.HookHandle.reset();
        HookStatus.handle.store(nullptr);
        state.Watch.reset();
        return;
    }
    StartWatching(state);
    InstallHookOnThisThread(state);
}

// Runs on the hook's thread for each message posted to it.
void HandleThreadMessage(HookThreadState& state, const MSG& message) {
    switch (message.message) {
    case UseShortcutMessage:
        state.Chord = UnpackShortcut(static_cast<std::uint32_t>(message.wParam));
        break;
    case PauseMessage:
        SetPausedOnThisThread(state, message.wParam != 0);
        break;
    case IgnoredProgramsMessage:
        if (const std::unique_ptr<ProgramList> list = IgnoredProgramsMailbox.Take(); list) {
            state.LeftAlone = std::move(*list);
            state.InFront = {};
        }
        return; // a chord under way goes on as it was
    case FullScreenRuleMessage:
        state.LeaveFullScreenAlone = message.wParam != 0;
        state.FullScreenPresses.Forget();
        return;
    default:
        return;
    }
    state.ForgetChord();
}

thread_local HookThreadState* ThisThreadsHook = nullptr;

// Runs on the hook's thread, from its message loop, when another desktop becomes the input
// desktop: the Windows key press seen before is no lone tap whatever comes after.
void CALLBACK DesktopSwitched(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {
    if (HookThreadState* state = ThisThreadsHook)
        state->SetChords(AfterPressEndedElsewhere(state->Chords()));
}

void WatchDesktopSwitches(HookThreadState& state) {
    state.DesktopSwitchWatch.reset(SetWinEventHook(EVENT_SYSTEM_DESKTOPSWITCH, EVENT_SYSTEM_DESKTOPSWITCH,
                                                   nullptr, &DesktopSwitched, 0, 0, WINEVENT_OUTOFCONTEXT));
}

void InstallHookOnThisThread(HookThreadState& state) {
    // The new hook goes in before the old one goes, so no key slips between the two.
    HookHandleType hook(SetWindowsHookExW(WH_KEYBOARD_LL, &KeyboardHookProc, GetModuleHandleW(nullptr), 0));
    if (!hook)
        return;
    state.HookHandle = std::move(hook);
    HookStatus.handle.store(state.HookHandle.get());
    HookStatus.installations.fetch_add(1);
}

LRESULT RawKeyboardWatch::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INPUT && IsRawKeyDown(reinterpret_cast<HRAWINPUT>(lParam)) &&
        watchdog_.RawKeyDown(GetTickCount64(), &ProgramInFrontIsLeftAlone) && ThisThreadsHook) {
        InstallHookOnThisThread(*ThisThreadsHook);
        HookStatus.putBack.fetch_add(1, std::memory_order_relaxed);
        ThisThreadsHook->ForgetChord(); // the key-up of the chord's key may have gone by unseen
    }
    return Window::HandleMessage(message, wParam, lParam);
}

// Whether window is on the list of programs the shortcut is left alone for. None of
// these calls waits on that program, and the answer stands for as long as the same
// window is in front.
bool OnTheList(HookThreadState& state, HWND window) {
    DWORD process = 0;
    if (state.LeftAlone.empty() || !GetWindowThreadProcessId(window, &process))
        return false;
    auto& known = state.InFront;
    if (known.window != window || known.process != process) {
        known.window = window;
        known.process = process;
        const std::wstring image = Tarn::Windows::Processes::ImageOfProcess(process);
        known.leftAlone = IsIgnoredProgram(state.LeftAlone, image);
        known.nameTag = ProgramNameTag(image);
    }
    return known.leftAlone;
}

// The desktop, the shell's window (with a window of the shell's own that holds the
// desktop's icons), or a taskbar: these cover their monitor and are no full screen.
bool IsPartOfTheShell(HWND window) {
    HWND shell = GetShellWindow();
    if (window == GetDesktopWindow() || window == shell)
        return true;
    wchar_t name[32]{};
    GetClassNameW(window, name, 32);
    const std::wstring_view className(name);
    if (className == L"Shell_TrayWnd" || className == L"Shell_SecondaryTrayWnd")
        return true;
    if (className != L"WorkerW" && className != L"Progman")
        return false;
    DWORD windowProcess = 0, shellProcess = 0;
    return shell && GetWindowThreadProcessId(window, &windowProcess) &&
           GetWindowThreadProcessId(shell, &shellProcess) && windowProcess == shellProcess;
}

// What the calls that never wait on window tell of it, with the notification state last
// read while it was in front. A framed window is no full screen whatever its size, so
// for one (most windows) nothing more is asked.
ForegroundFacts FactsOf(HWND window) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    ForegroundFacts facts{.notification = NotificationWatch::KnownFor(window),
                          .window = std::nullopt,
                          .monitor = std::nullopt,
                          .desktopOrShell = false,
                          .framed = (style & (WS_THICKFRAME | WS_DLGFRAME)) != 0};
    if (facts.framed)
        return facts;
    facts.desktopOrShell = IsPartOfTheShell(window);
    if (RECT bounds{}; GetWindowRect(window, &bounds))
        facts.window = ScreenRect{bounds.left, bounds.top, bounds.right, bounds.bottom};
    if (HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONULL)) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (GetMonitorInfoW(monitor, &info))
            facts.monitor = ScreenRect{info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right,
                                       info.rcMonitor.bottom};
    }
    return facts;
}

// Asked on the hook's thread when the watchdog would install the hook again: whether the
// program in front takes the keys for itself, rightly, so its own hook may come first.
bool ProgramInFrontIsLeftAlone() {
    HookThreadState* state = ThisThreadsHook;
    HWND window = GetForegroundWindow();
    if (!state || !window)
        return false;
    return OnTheList(*state, window) || (state->LeaveFullScreenAlone && IsFullScreen(FactsOf(window)));
}

// Asked on the hook's thread when the shortcut's key goes down with exactly its
// modifiers held: whether the press is left to the program in front, because it is on
// the list, or in full screen and not yet pressed three times quickly. A press in full
// screen of a shortcut Windows owns is not handed on but swallowed (PressSwallowed).
bool ShortcutIsLeftToProgramInFront() {
    HookThreadState* state = ThisThreadsHook;
    if (!state)
        return false;
    if (state->PressAnswered)
        return state->PressLeftToProgram;
    HWND window = GetForegroundWindow();
    bool left = false;
    bool swallowed = false;
    if (window && OnTheList(*state, window)) {
        left = true;
        state->FullScreenPresses.Forget();
        PressLog::StampPress(PressOutcome::IgnoredProgram, state->InFront.nameTag);
    } else if (window) {
        const FullScreenAnswer answer =
            AnswerPress(state->LeaveFullScreenAlone, state->Chord, FactsOf(window), state->FullScreenPresses,
                        GetTickCount64(), reinterpret_cast<std::uintptr_t>(window));
        left = answer == FullScreenAnswer::HandOn;
        swallowed = answer == FullScreenAnswer::Swallow;
        // A fresh reading for the next press, while it may be one of three; a press that
        // brings up the palette leaves the shell alone meanwhile.
        if (answer != FullScreenAnswer::Fire)
            NotificationWatch::Refresh();
        if (left || swallowed)
            PressLog::StampPress(PressOutcome::FullScreen,
                                 static_cast<std::uint16_t>(state->FullScreenPresses.Counted()));
    }
    state->PressAnswered = true;
    state->PressLeftToProgram = left;
    state->PressSwallowed = swallowed;
    return left;
}

Tarn::Windows::MessageThread HookThread;

} // namespace

void InstallKeyboardHook(const Shortcut& shortcut, ProgramList leftAlone, bool leaveFullScreenAlone) {
    auto state = std::make_shared<HookThreadState>();
    state->Chord = shortcut;
    state->LeftAlone = std::move(leftAlone);
    state->LeaveFullScreenAlone = leaveFullScreenAlone;
    HookThread.Start({.setUp =
                          [state] {
                              // Windows removes a low-level hook that keeps it waiting; the
                              // thread that runs it must not queue behind ordinary work.
                              SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
                              ThisThreadsHook = state.get();
                              StartWatching(*state);
                              WatchDesktopSwitches(*state);
                              InstallHookOnThisThread(*state);
                          },
                      .threadMessage = [state](const MSG& message) { HandleThreadMessage(*state, message); },
                      .tearDown =
                          [state] {
                              state->HookHandle.reset();
                              HookStatus.handle.store(nullptr);
                              state->Watch.reset();
                              state->DesktopSwitchWatch.reset();
                              ThisThreadsHook = nullptr;
                          },
                      // The hook's decisions, one process image name, the raw-input watch.
                      .stackBytes = 128 * Tarn::Windows::KiB},
                     StartMilliseconds);
}

void RemoveKeyboardHook() {
    HookThread.Stop(StopMilliseconds);
    IgnoredProgramsMailbox.Take(); // a list the thread never took
}

void UseShortcut(const Shortcut& shortcut) {
    HookThread.Post(UseShortcutMessage, PackShortcut(shortcut), 0);
}

void UseIgnoredPrograms(ProgramList programs) {
    // A list left before, and not yet taken, is replaced: the latest wins.
    IgnoredProgramsMailbox.Put(std::move(programs));
    HookThread.Post(IgnoredProgramsMessage, 0, 0);
}

void UseFullScreenRule(bool leaveFullScreenAlone) {
    HookThread.Post(FullScreenRuleMessage, leaveFullScreenAlone ? 1 : 0, 0);
}

void SetPaused(bool paused) {
    HookThread.Post(PauseMessage, paused ? 1 : 0, 0);
}

LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
    const auto* record = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    const HookEvent event{.code = code,
                          .message = wParam,
                          .vkCode = code == HC_ACTION ? record->vkCode : 0,
                          .scanCode = code == HC_ACTION ? record->scanCode : 0,
                          .time = code == HC_ACTION ? record->time : 0};
    HookThreadState* state = ThisThreadsHook;
    if (!state) // only the hook's thread installs this procedure
        return CallNextHookEx(nullptr, code, wParam, lParam);
    if (code == HC_ACTION && IsKeyDown(wParam)) {
        HookStatus.keyDownsSeen.fetch_add(1, std::memory_order_relaxed);
        if (state->Watch)
            state->Watch->HookSawKeyDown();
    }
    if (state->Paused)
        return CallNextHookEx(state->HookHandle.get(), code, wParam, lParam);
    if (state->Chord.IsWindowsKeyAlone() ? code == HC_ACTION && !IsKeyDown(wParam)
                                         : event.vkCode == state->Chord.key && !state->ChordKeyHeld)
        state->PressAnswered = false; // a new press of the shortcut's key, or none under way
    HWND requestWindow = PublishedMainWindow();
    const HookDecision decision = DecideKeyEvent(event, state->Chords(), requestWindow != nullptr, &IsKeyHeld,
                                                 state->Chord, &ShortcutIsLeftToProgramInFront);
    state->SetChords(decision.state);
    // A press swallowed in full screen goes as a fired one does, its modifiers' release
    // masked, but asks for nothing.
    const bool summon = decision.sendRequest && !state->PressSwallowed;
    // The press's right to the foreground lasts while the hook holds it: the palette is
    // granted it and summoned here, and the press is held for a bounded hand-off.
    HWND handOff = summon ? GrantThePress() : nullptr;
    if (summon)
        PostMessageW(requestWindow, WM_PALETTE_REQUEST, 0, 0);
    HandOffThePress(handOff);
    if (decision.injectMaskTap) {
        keybd_event(static_cast<BYTE>(Keys::Mask), 0, 0, 0);
        keybd_event(static_cast<BYTE>(Keys::Mask), 0, KEYEVENTF_KEYUP, 0);
    }
    if (decision.callNextHook)
        return CallNextHookEx(state->HookHandle.get(), code, wParam, lParam);
    return decision.result;
}

} // namespace MainUI
