#include "NotificationWatch.h"

#include "Tarn.Handles.h"
#include "Tarn.Ui.MessageThread.h"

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
constexpr DWORD StartMilliseconds = 2000;
constexpr DWORD StopMilliseconds = 1000;
constexpr std::uint64_t NoState = 0;

// The last reading: the window's handle in the high half (window handles have 32
// significant bits, so 32-bit programs can share them), the state in the low byte.
std::atomic<std::uint64_t> LastReading{NoState};

std::uint64_t Pack(HWND window, NotificationState state) {
    return (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window) & 0xFFFFFFFFU) << 32) |
           static_cast<std::uint64_t>(state);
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

void CALLBACK FrontChanged(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {
    Read();
    LaterTimer = SetTimer(nullptr, LaterTimer, LaterMilliseconds, nullptr);
}

void OnThreadMessage(const MSG& message) {
    if (message.message == RefreshMessage) {
        Read();
    } else if (message.message == WM_TIMER && message.wParam == LaterTimer) {
        KillTimer(nullptr, LaterTimer);
        LaterTimer = 0;
        Read();
    }
}

Tarn::Ui::MessageThread WatchThread;

} // namespace

void Start() {
    auto frontChanges = std::make_shared<EventHookHandle>();
    WatchThread.Start({.setUp =
                           [frontChanges] {
                               frontChanges->reset(
                                   SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                                                   &FrontChanged, 0, 0, WINEVENT_OUTOFCONTEXT));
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
                           },
                       .stackBytes = 64 * Tarn::Ui::KiB},
                      StartMilliseconds);
}

void Stop() {
    WatchThread.Stop(StopMilliseconds);
    LastReading.store(NoState);
}

std::optional<NotificationState> KnownFor(HWND window) {
    const std::uint64_t reading = LastReading.load();
    if (reading == NoState || !window ||
        reading != Pack(window, static_cast<NotificationState>(reading & 0xFF)))
        return std::nullopt;
    return static_cast<NotificationState>(reading & 0xFF);
}

void Refresh() {
    WatchThread.Post(RefreshMessage, 0, 0);
}

} // namespace MainUI::NotificationWatch
