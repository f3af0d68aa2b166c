#include "Tarn.Ui.TrayShellThread.h"

#include "Tarn.LatestSlot.h"
#include "Tarn.Ui.TrayRules.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

namespace Tarn::Ui {
namespace {

static_assert(TipLimit + 1 == std::size(NOTIFYICONDATAW{}.szTip));
static_assert(BalloonTitleLimit + 1 == std::size(NOTIFYICONDATAW{}.szInfoTitle));
static_assert(BalloonTextLimit + 1 == std::size(NOTIFYICONDATAW{}.szInfo));

constexpr UINT WakeMessage = WM_APP;
constexpr UINT BalloonTimeoutMilliseconds = 10000;
// Building the shell's record and one call into it.
constexpr SIZE_T StackBytes = 64 * Windows::KiB;

template <std::size_t N> void CopyText(wchar_t (&target)[N], std::wstring_view text) {
    const std::size_t length = std::min(text.size(), N - 1);
    std::copy_n(text.data(), length, target);
    target[length] = L'\0';
}

} // namespace

SharedIcon ShareIcon(HICON icon) {
    return {icon, [](HICON held) { DestroyIcon(held); }};
}

struct TrayShellThread::Shared {
    Shared(HWND window, UINT iconId, UINT callbackMessage, UINT resultMessage, ShellNotify notify)
        : window(window), iconId(iconId), callbackMessage(callbackMessage), resultMessage(resultMessage),
          notify(notify) {}
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    HWND window;
    UINT iconId;
    UINT callbackMessage;
    UINT resultMessage;
    ShellNotify notify;
    LatestSlot<TrayWish> latest;

    void TakeLatest() {
        if (const std::unique_ptr<TrayWish> wish = latest.Take())
            CarryOut(*wish);
    }

    NOTIFYICONDATAW Record(const TrayWish& wish, UINT flags) const {
        NOTIFYICONDATAW record{};
        record.cbSize = sizeof record;
        record.hWnd = window;
        record.uID = iconId;
        record.uFlags = flags;
        record.uCallbackMessage = callbackMessage;
        record.hIcon = wish.icon.get();
        // The record's fields are one longer than the limits (checked above), so copying cuts.
        CopyText(record.szTip, wish.tip);
        CopyText(record.szInfoTitle, wish.balloonTitle);
        CopyText(record.szInfo, wish.balloonText);
        return record;
    }

    // Every change of a version-4 icon says again that the standard tip is wanted: the
    // shell drops it for good after a change without NIF_SHOWTIP.
    void CarryOut(const TrayWish& wish) {
        if (!wish.visible) {
            // A hidden icon has nothing left to do: no add, balloon or focus waits for it.
            adds = wish.adds;
            balloons = wish.balloons;
            focusReturns = wish.focusReturns;
            if (std::exchange(shown, false)) {
                NOTIFYICONDATAW record = Record(wish, 0);
                notify(NIM_DELETE, &record);
            }
            return;
        }
        if (wish.adds != adds) {
            adds = wish.adds;
            NOTIFYICONDATAW record = Record(wish, NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP);
            // An icon the shell still holds cannot be added again, after a DPI change for
            // one; when changing it works, it is there, with the icon of the moment.
            shown = notify(NIM_ADD, &record) || notify(NIM_MODIFY, &record);
            if (shown) {
                icons = wish.icons;
                tip = wish.tip;
                // The shell's version 4 reports the keyboard too (Windows+B, the arrows,
                // Enter) and where the menu belongs; a shell that refuses it keeps the
                // classic reports.
                record.uVersion = NOTIFYICON_VERSION_4;
                notify(NIM_SETVERSION, &record);
            }
            PostMessageW(window, resultMessage, shown ? TrayIconTaken : 0, 0);
        }
        if (!shown) {
            focusReturns = wish.focusReturns; // a balloon waits for the icon; the focus does not
            return;
        }
        const UINT changed = (icons != wish.icons ? NIF_ICON : 0) | (tip != wish.tip ? NIF_TIP : 0);
        if (changed) {
            icons = wish.icons;
            tip = wish.tip;
            NOTIFYICONDATAW record = Record(wish, changed | NIF_SHOWTIP);
            notify(NIM_MODIFY, &record);
        }
        if (wish.balloons != balloons) {
            balloons = wish.balloons;
            NOTIFYICONDATAW record = Record(wish, NIF_INFO | NIF_SHOWTIP);
            // Focus Assist and the quiet hours after setup hold it back, as for every
            // notification.
            record.dwInfoFlags = NIIF_NONE | NIIF_RESPECT_QUIET_TIME;
            record.uTimeout = BalloonTimeoutMilliseconds;
            notify(NIM_MODIFY, &record);
        }
        if (wish.focusReturns != focusReturns) {
            focusReturns = wish.focusReturns;
            NOTIFYICONDATAW record = Record(wish, 0);
            notify(NIM_SETFOCUS, &record);
        }
    }

    // The tray thread's own: what the shell was last told.
    bool shown = false;
    std::uint32_t icons = 0;
    std::wstring tip;
    std::uint32_t adds = 0;
    std::uint32_t balloons = 0;
    std::uint32_t focusReturns = 0;
};

TrayShellThread::TrayShellThread(HWND window, UINT iconId, UINT callbackMessage, UINT resultMessage,
                                 ShellNotify notify)
    : shared_(std::make_shared<Shared>(window, iconId, callbackMessage, resultMessage, notify)) {
    // The program goes on while the thread starts: what is wanted before it can take
    // messages, it takes as it starts.
    thread_.Start({.setUp = [shared = shared_] { shared->TakeLatest(); },
                   .threadMessage =
                       [shared = shared_](const MSG& message) {
                           if (message.message == WakeMessage)
                               shared->TakeLatest();
                       },
                   .tearDown = {},
                   .stackBytes = StackBytes},
                  0);
    callsHere_ = !thread_.Running();
}

TrayShellThread::~TrayShellThread() {
    Finish(0);
}

void TrayShellThread::Want(TrayWish wish) {
    // A wish the thread has not taken yet has its wake-up queued already: one at a time.
    if (!shared_->latest.Put(std::move(wish)))
        return;
    // Without its thread the icon is still worth having: the calls are then made here.
    // Once the thread has finished, what is left is the program's end. A thread that
    // cannot take messages yet takes the wish as it starts.
    if (callsHere_)
        shared_->TakeLatest();
    else
        thread_.Post(WakeMessage, 0, 0);
}

bool TrayShellThread::Finish(DWORD timeoutMilliseconds) {
    return thread_.Stop(timeoutMilliseconds);
}

} // namespace Tarn::Ui
