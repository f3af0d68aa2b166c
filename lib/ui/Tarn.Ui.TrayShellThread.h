#pragma once
// The tray icon's calls into the shell, on a thread of their own. Each call sends the
// shell's tray window a message and waits for it, without a bound under Wine and for
// seconds on Windows when the shell hangs, so the program's own thread only says what
// the icon should be and goes on. The latest word wins: what is asked for while a call
// hangs replaces what was asked for before it, and nothing piles up.
#include "Tarn.Windows.MessageThread.h"

#include <shellapi.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Tarn::Ui {

// The shell's icon call, Shell_NotifyIconW unless a test stands in for it.
using ShellNotify = BOOL (*)(DWORD message, NOTIFYICONDATAW* data);

// An icon handle the program's thread and the tray's thread share; destroyed with the last.
using SharedIcon = std::shared_ptr<std::remove_pointer_t<HICON>>;
SharedIcon ShareIcon(HICON icon);

// What the icon should be. The counters are raised for each thing to do once: an add
// (at the start, after a refusal, when the shell comes back), a new icon image, a
// balloon, the focus.
struct TrayWish {
    bool visible = false;
    SharedIcon icon;
    std::uint32_t icons = 0;
    std::wstring tip;
    std::wstring balloonTitle;
    std::wstring balloonText;
    std::uint32_t adds = 0;
    std::uint32_t balloons = 0;
    std::uint32_t focusReturns = 0;
};

// Posted back to the icon's window after each add, in wParam: whether the shell took it.
inline constexpr WPARAM TrayIconTaken = 1;

class TrayShellThread {
public:
    // window: the icon's, which the shell reports to and which hears how each add went,
    // through resultMessage.
    TrayShellThread(HWND window, UINT iconId, UINT callbackMessage, UINT resultMessage, ShellNotify notify);
    ~TrayShellThread();
    TrayShellThread(const TrayShellThread&) = delete;
    TrayShellThread& operator=(const TrayShellThread&) = delete;

    // Hands the thread what the icon should be now; never waits.
    void Want(TrayWish wish);

    // Waits up to timeout for the thread to carry out the last word and end; false when
    // a call was still hanging (the thread is then left to end with the process). What
    // is wanted after this is dropped.
    bool Finish(DWORD timeoutMilliseconds);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    Windows::MessageThread thread_;
    bool callsHere_ = false; // the thread could not be started
};

} // namespace Tarn::Ui
