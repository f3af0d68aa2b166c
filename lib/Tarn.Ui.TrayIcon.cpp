#include "Tarn.Ui.TrayIcon.h"

#include "Tarn.Ui.Application.h"
#include "Tarn.Ui.PopupMenu.h"

#include <windowsx.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace Tarn::Ui {
namespace {

static_assert(TrayReports::LeftButtonDown == WM_LBUTTONDOWN);
static_assert(TrayReports::LeftButtonUp == WM_LBUTTONUP);
static_assert(TrayReports::LeftButtonDoubleClick == WM_LBUTTONDBLCLK);
static_assert(TrayReports::RightButtonUp == WM_RBUTTONUP);
static_assert(TrayReports::Select == NIN_SELECT && TrayReports::KeySelect == NIN_KEYSELECT);
static_assert(TrayReports::ContextMenu == WM_CONTEXTMENU);
static_assert(TipLimit + 1 == std::size(NOTIFYICONDATAW{}.szTip));
static_assert(BalloonTitleLimit + 1 == std::size(NOTIFYICONDATAW{}.szInfoTitle));
static_assert(BalloonTextLimit + 1 == std::size(NOTIFYICONDATAW{}.szInfo));

constexpr UINT IconId = 1;
constexpr UINT_PTR RetryTimer = 1;
constexpr wchar_t ApplicationIcon[] = L"MAINICON";

template <std::size_t N>
void CopyText(wchar_t (&target)[N], std::wstring_view text) {
    const std::size_t length = std::min(text.size(), N - 1);
    std::copy_n(text.data(), length, target);
    target[length] = L'\0';
}

} // namespace

HICON LoadDimmedIcon(HMODULE module, const wchar_t* name, int size) {
    // From the icon's own image, as stored: an icon's bitmaps as the system hands them out
    // need not keep their alpha.
    HRSRC groupInfo = FindResourceW(module, name, RT_GROUP_ICON);
    HGLOBAL group = groupInfo ? LoadResource(module, groupInfo) : nullptr;
    auto* directory = group ? static_cast<BYTE*>(LockResource(group)) : nullptr;
    const int id = directory ? LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR) : 0;
    HRSRC imageInfo = id ? FindResourceW(module, MAKEINTRESOURCEW(id), RT_ICON) : nullptr;
    HGLOBAL stored = imageInfo ? LoadResource(module, imageInfo) : nullptr;
    const auto* bytes = stored ? static_cast<const std::uint8_t*>(LockResource(stored)) : nullptr;
    if (!bytes)
        return nullptr;
    std::vector<std::uint8_t> image(bytes, bytes + SizeofResource(module, imageInfo));
    if (!DimIconImage(image))
        return nullptr;
    constexpr DWORD IconFormat = 0x00030000; // the format of every icon since Windows 3
    return CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE, IconFormat, size,
                                    size, LR_DEFAULTCOLOR);
}

TrayIcon::TrayIcon(ShellNotify notify) : notify_(notify) {
    CreateHandle({.className = L"TarnTrayIconWindow"});
    taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
    // The program runs elevated; without this the normal-rights shell's broadcast is dropped.
    ChangeWindowMessageFilterEx(Handle(), taskbarCreated_, MSGFLT_ALLOW, nullptr);
    LoadIconForDpi();
}

TrayIcon::~TrayIcon() { Remove(); }

NOTIFYICONDATAW TrayIcon::Record(UINT flags) const {
    NOTIFYICONDATAW record{};
    record.cbSize = sizeof record;
    record.hWnd = Handle();
    record.uID = IconId;
    record.uFlags = flags;
    record.uCallbackMessage = TrayCallbackMessage;
    record.hIcon = icon_.get();
    CopyText(record.szTip, hint_);
    // The record's fields are one longer than the limits (checked above), so copying cuts.
    CopyText(record.szInfoTitle, balloonTitle_.Value());
    CopyText(record.szInfo, balloonText_.Value());
    return record;
}

void TrayIcon::Add() {
    NOTIFYICONDATAW record = Record(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP);
    // An icon the shell still holds cannot be added again, after a DPI change for one;
    // when changing it works, it is there, with the icon of the moment.
    shown_ = notify_(NIM_ADD, &record) || notify_(NIM_MODIFY, &record);
    if (!shown_) {
        RetryLater();
        return;
    }
    // The shell's version 4 reports the keyboard too (Windows+B, the arrows, Enter) and
    // where the menu belongs; a shell that refuses it keeps the classic reports.
    record.uVersion = NOTIFYICON_VERSION_4;
    clicks_.SetVersion4(notify_(NIM_SETVERSION, &record) != FALSE);
    KillTimer(Handle(), RetryTimer);
    firstRefusal_ = 0;
    if (std::exchange(balloonPending_, false))
        ShowBalloonHint();
}

void TrayIcon::RetryLater() {
    const std::uint64_t now = GetTickCount64();
    if (!firstRefusal_)
        firstRefusal_ = now;
    SetTimer(Handle(), RetryTimer, RetryDelay(now - firstRefusal_), nullptr);
}

void TrayIcon::Remove() {
    KillTimer(Handle(), RetryTimer);
    firstRefusal_ = 0;
    balloonPending_ = false;
    if (!std::exchange(shown_, false))
        return;
    NOTIFYICONDATAW record = Record(0);
    notify_(NIM_DELETE, &record);
}

void TrayIcon::Modify(UINT flags) {
    if (!shown_)
        return;
    NOTIFYICONDATAW record = Record(flags);
    notify_(NIM_MODIFY, &record);
}

void TrayIcon::LoadIconForDpi() {
    const UINT dpi = GetDpiForWindow(Handle());
    const int size = GetSystemMetricsForDpi(SM_CXSMICON, dpi ? dpi : USER_DEFAULT_SCREEN_DPI);
    HMODULE program = GetModuleHandleW(nullptr);
    // The image of exactly this size: the icon has one for every usual scale. A dimmed one
    // that cannot be made leaves the usual icon.
    HICON icon = dimmed_ ? LoadDimmedIcon(program, ApplicationIcon, size) : nullptr;
    if (!icon)
        icon =
            static_cast<HICON>(LoadImageW(program, ApplicationIcon, IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    icon_.reset(icon);
}

void TrayIcon::SetDimmed(bool dimmed) {
    if (dimmed == dimmed_)
        return;
    dimmed_ = dimmed;
    LoadIconForDpi();
    Modify(NIF_ICON);
}

void TrayIcon::SetHint(std::wstring_view hint) {
    hint_ = CutTo(hint, TipLimit);
    Modify(NIF_TIP);
}

void TrayIcon::SetVisible(bool visible) {
    if (visible == visible_)
        return;
    visible_ = visible;
    if (visible)
        Add();
    else
        Remove();
}

// Setting the title or the text only keeps it: every call with a balloon text shows the
// balloon, so showing it is the one call.
void TrayIcon::SetBalloonTitle(std::wstring_view title) { balloonTitle_.Change(title); }

void TrayIcon::SetBalloonHint(std::wstring_view text) { balloonText_.Change(text); }

void TrayIcon::ShowBalloonHint() {
    if (!visible_)
        return;
    if (!shown_) {
        balloonPending_ = true; // shown once the shell takes the icon
        return;
    }
    NOTIFYICONDATAW record = Record(NIF_INFO);
    record.dwInfoFlags = NIIF_NONE;
    record.uTimeout = BalloonTimeoutMilliseconds;
    notify_(NIM_MODIFY, &record);
}

void TrayIcon::OnShellReport(UINT report, POINT anchor) {
    const TrayAction action = clicks_.OnReport(report, GetTickCount64(), GetDoubleClickTime());
    switch (action) {
    case TrayAction::Click:
        if (OnClick)
            OnClick();
        break;
    case TrayAction::DoubleClick:
        if (OnDblClick)
            OnDblClick();
        break;
    case TrayAction::PopupMenu:
    case TrayAction::KeyboardPopupMenu: {
        // Version 4 says where the menu belongs, also when it was asked for from the
        // keyboard; the classic reports leave it at the pointer.
        POINT at = anchor;
        if (!clicks_.Version4())
            GetCursorPos(&at);
        HWND owner = Application.Handle() ? Application.Handle() : Handle();
        SetForegroundWindow(owner);
        Application.ProcessMessages();
        const bool chosen = menu_ && menu_->Popup(at, owner);
        if (action == TrayAction::KeyboardPopupMenu && !chosen && shown_) {
            // Dismissed from the keyboard: the focus goes back to the icon, where it was.
            NOTIFYICONDATAW record = Record(0);
            notify_(NIM_SETFOCUS, &record);
        }
        break;
    }
    case TrayAction::None:
        break;
    }
}

LRESULT TrayIcon::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == TrayCallbackMessage) {
        // Version 4 puts the report in the low word, the icon's id in the high one, and the
        // icon's place on the screen in wParam.
        if (clicks_.Version4())
            OnShellReport(LOWORD(lParam), {GET_X_LPARAM(wParam), GET_Y_LPARAM(wParam)});
        else
            OnShellReport(static_cast<UINT>(lParam), {});
        return 0;
    }
    if (message == taskbarCreated_ && taskbarCreated_ != 0) {
        // The shell restarted, or the DPI changed: a fresh icon at the current size.
        if (visible_) {
            LoadIconForDpi();
            Add();
        }
        if (OnTaskbarCreated)
            OnTaskbarCreated();
        return 0;
    }
    switch (message) {
    case WM_DPICHANGED:
    case WM_DISPLAYCHANGE:
        // The small-icon size follows the scale and the displays.
        LoadIconForDpi();
        Modify(NIF_ICON);
        return message == WM_DISPLAYCHANGE ? Window::HandleMessage(message, wParam, lParam) : 0;
    case WM_TIMER:
        if (wParam == RetryTimer) {
            KillTimer(Handle(), RetryTimer);
            if (visible_ && !shown_)
                Add();
        }
        return 0;
    case WM_CLOSE:
        // taskkill asks every top-level window of the process to close; this one stays
        // until the program ends, so its icon can still be removed then.
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        if (wParam && visible_) {
            Remove();
            visible_ = false;
        }
        return 0;
    default:
        return Window::HandleMessage(message, wParam, lParam);
    }
}

} // namespace Tarn::Ui
