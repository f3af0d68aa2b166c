#include "NotificationWatch.h"

#include "Tarn.Handles.h"
#include "Tarn.Windows.MessageThread.h"

#include <shellapi.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace MainUI::NotificationWatch {

static_assert(static_cast<int>(NotificationState::NotPresent) == QUNS_NOT_PRESENT);
static_assert(static_cast<int>(NotificationState::Busy) == QUNS_BUSY);
static_assert(static_cast<int>(NotificationState::RunningD3DFullScreen) == QUNS_RUNNING_D3D_FULL_SCREEN);
static_assert(static_cast<int>(NotificationState::PresentationMode) == QUNS_PRESENTATION_MODE);
static_assert(static_cast<int>(NotificationState::AcceptsNotifications) == QUNS_ACCEPTS_NOTIFICATIONS);
static_assert(static_cast<int>(NotificationState::QuietTime) == QUNS_QUIET_TIME);
static_assert(static_cast<int>(NotificationState::App) == QUNS_APP);

namespace {

constexpr UINT RefreshMessage = WM_APP + 1;
constexpr UINT LaterMilliseconds = 1000; // the second reading after another window comes to the front
// How often the front is looked at until its first change event comes: Wine sends none, and
// on Windows the events alone follow it, so an idle Vantle does not wake for nothing.
constexpr UINT FollowMilliseconds = 250;
constexpr DWORD StartMilliseconds = 2000;
constexpr DWORD StopMilliseconds = 1000;
constexpr std::uint64_t NoState = 0;

// The last reading: the window's handle in the high half (window handles have 32
// significant bits, so 32-bit programs can share them), the state in the low byte.
std::atomic<std::uint64_t> LastReading{NoState};

std::uint32_t LowHalf(HWND window) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window) & 0xFFFFFFFFU);
}

std::uint64_t Pack(HWND window, NotificationState state) {
    return (static_cast<std::uint64_t>(LowHalf(window)) << 32) | static_cast<std::uint64_t>(state);
}

// The last two windows to come to the front, each by its low 32 bits: the newest in the
// low half. Written by the thread, and cleared once it has stopped.
std::atomic<std::uint64_t> FrontHistory{0};

// Window handles are sign-extended from their 32 significant bits.
HWND FromLowHalf(std::uint32_t half) {
    return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(half)));
}

void CameToFront(HWND window) {
    DWORD process = 0;
    if (!window || window == GetDesktopWindow() || window == GetShellWindow() ||
        !GetWindowThreadProcessId(window, &process) || process == GetCurrentProcessId())
        return; // the desktop, the tray menu, a box of this program's: not a place to go back to
    const std::uint64_t history = FrontHistory.load();
    if (static_cast<std::uint32_t>(history) == LowHalf(window))
        return;
    FrontHistory.store((history << 32) | LowHalf(window));
}

void Read() {
    HWND before = GetForegroundWindow();
    QUERY_USER_NOTIFICATION_STATE state{};
    const bool read =
        SUCCEEDED(SHQueryUserNotificationState(&state)) && state >= QUNS_NOT_PRESENT && state <= QUNS_APP;
    // A reading taken while the front changed belongs to neither window.
    if (!read || !before || GetForegroundWindow() != before) {
        LastReading.store(NoState);
        return;
    }
    LastReading.store(Pack(before, static_cast<NotificationState>(state)));
}

// The thread's own: its hook for the front's changes, made and released on it.
using EventHookHandle = Tarn::UniqueHandle<HWINEVENTHOOK, UnhookWinEvent>;
// Its timer for the later reading; the hook's callback has no other way to it.
thread_local UINT_PTR LaterTimer = 0;
thread_local UINT_PTR FollowTimer = 0;

void CALLBACK FrontChanged(HWINEVENTHOOK, DWORD, HWND window, LONG, LONG, DWORD, DWORD) {
    if (FollowTimer) {
        KillTimer(nullptr, FollowTimer);
        FollowTimer = 0;
    }
    CameToFront(window);
    Read();
    LaterTimer = SetTimer(nullptr, LaterTimer, LaterMilliseconds, nullptr);
}

void OnThreadMessage(const MSG& message) {
    if (message.message == RefreshMessage) {
        Read();
    } else if (message.message == WM_TIMER && message.wParam == FollowTimer) {
        CameToFront(GetForegroundWindow());
    } else if (message.message == WM_TIMER && message.wParam == LaterTimer) {
        KillTimer(nullptr, LaterTimer);
        LaterTimer = 0;
        Read();
    }
}

Tarn::Windows::MessageThread WatchThread;

} // namespace

void Start() {
    auto frontChanges = std::make_shared<EventHookHandle>();
    WatchThread.Start({.setUp =
                           [frontChanges] {
                               frontChanges->reset(
                                   SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                                                   &FrontChanged, 0, 0, WINEVENT_OUTOFCONTEXT));
                               CameToFront(GetForegroundWindow());
                               FollowTimer = SetTimer(nullptr, 0, FollowMilliseconds, nullptr);
                               // The first reading comes from the loop: starting waits on nothing slow.
                               PostThreadMessageW(GetCurrentThreadId(), RefreshMessage, 0, 0);
                           },
                       .threadMessage = &OnThreadMessage,
                       .tearDown =
                           [frontChanges] {
                               frontChanges->reset();
                               if (LaterTimer)
                                   KillTimer(nullptr, LaterTimer);
                               LaterTimer = 0;
                               if (FollowTimer)
                                   KillTimer(nullptr, FollowTimer);
                               FollowTimer = 0;
                           },
                       .stackBytes = 64 * Tarn::Windows::KiB},
                      StartMilliseconds);
}

void Stop() {
    WatchThread.Stop(StopMilliseconds);
    LastReading.store(NoState);
    FrontHistory.store(0);
}

std::optional<NotificationState> KnownFor(HWND window) {
    const std::uint64_t reading = LastReading.load();
    if (reading == NoState || !window ||
        reading != Pack(window, static_cast<NotificationState>(reading & 0xFF)))
        return std::nullopt;
    return static_cast<NotificationState>(reading & 0xFF);
}

Fronts LastFronts() {
    const std::uint64_t history = FrontHistory.load();
    const auto newest = static_cast<std::uint32_t>(history),
               previous = static_cast<std::uint32_t>(history >> 32);
    return {.newest = newest ? FromLowHalf(newest) : nullptr,
            .previous = previous ? FromLowHalf(previous) : nullptr};
}

void Refresh() {
    WatchThread.Post(RefreshMessage, 0, 0);
}

} // namespace MainUI::NotificationWatch
