#include "Tarn.Ui.TrayIcon.h"

#include "Tarn.Ui.Application.h"
#include "Tarn.Ui.PopupMenu.h"

#include <windowsx.h>

#include <vector>

namespace Tarn::Ui {
namespace {

static_assert(TrayReports::LeftButtonDown == WM_LBUTTONDOWN);
static_assert(TrayReports::LeftButtonUp == WM_LBUTTONUP);
static_assert(TrayReports::LeftButtonDoubleClick == WM_LBUTTONDBLCLK);
static_assert(TrayReports::RightButtonUp == WM_RBUTTONUP);
static_assert(TrayReports::Select == NIN_SELECT && TrayReports::KeySelect == NIN_KEYSELECT);
static_assert(TrayReports::ContextMenu == WM_CONTEXTMENU);
constexpr UINT IconId = 1;
constexpr UINT AddedMessage = WM_USER + 2; // from the tray's thread: how an add went
constexpr UINT_PTR RetryTimer = 1;
constexpr wchar_t ApplicationIcon[] = L"MAINICON";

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

TrayIcon::TrayIcon(ShellNotify notify) {
    CreateHandle({.className = L"TarnTrayIconWindow"});
    taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
    // The program runs elevated; without this the normal-rights shell's broadcast is dropped.
    ChangeWindowMessageFilterEx(Handle(), taskbarCreated_, MSGFLT_ALLOW, nullptr);
    shell_ = std::make_unique<TrayShellThread>(Handle(), IconId, TrayCallbackMessage, AddedMessage, notify);
    LoadIconForDpi();
}

TrayIcon::~TrayIcon() {
    // The program ends after this whether or not the shell answered in time.
    Remove();
    shell_->Finish(RemovalMilliseconds);
}

void TrayIcon::Publish() {
    wish_.balloonTitle = balloonTitle_.Value();
    wish_.balloonText = balloonText_.Value();
    shell_->Want(wish_);
}

void TrayIcon::Add() {
    ++wish_.adds;
    Publish();
}

void TrayIcon::OnAdded(WPARAM result) {
    if (!wish_.visible)
        return; // an add that was overtaken by the removal
    shown_ = result == TrayIconTaken;
    if (!shown_) {
        RetryLater();
        return;
    }
    KillTimer(Handle(), RetryTimer);
    firstRefusal_ = 0;
}

void TrayIcon::RetryLater() {
    const std::uint64_t now = GetTickCount64();
    if (!firstRefusal_)
        firstRefusal_ = now;
    SetTimer(Handle(), RetryTimer, RetryDelay(now - firstRefusal_), nullptr);
}

void TrayIcon::Remove() {
    wish_.visible = false;
    KillTimer(Handle(), RetryTimer);
    firstRefusal_ = 0;
    shown_ = false;
    Publish();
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
    wish_.icon = ShareIcon(icon);
    ++wish_.icons;
}

void TrayIcon::SetDimmed(bool dimmed) {
    if (dimmed == dimmed_)
        return;
    dimmed_ = dimmed;
    LoadIconForDpi();
    Publish();
}

void TrayIcon::SetHint(std::wstring_view hint) {
    wish_.tip = CutTo(hint, TipLimit);
    Publish();
}

void TrayIcon::SetVisible(bool visible) {
    if (visible == wish_.visible)
        return;
    wish_.visible = visible;
    if (visible)
        Add();
    else
        Remove();
}

// Setting the title or the text only keeps it: every call with a balloon text shows the
// balloon, so showing it is the one call.
void TrayIcon::SetBalloonTitle(std::wstring_view title) {
    balloonTitle_.Change(title);
}

void TrayIcon::SetBalloonHint(std::wstring_view text) {
    balloonText_.Change(text);
}

void TrayIcon::ShowBalloonHint() {
    if (!wish_.visible)
        return;
    // One the shell does not have the icon for yet is shown once it takes it.
    ++wish_.balloons;
    Publish();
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
        if (action == TrayAction::KeyboardPopupMenu && !chosen) {
            // Dismissed from the keyboard: the focus goes back to the icon, where it was.
            ++wish_.focusReturns;
            Publish();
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
        // icon's place on the screen in wParam; the classic protocol has the report alone.
        // Each report says which it is, also one the shell sends before the tray's thread
        // has said how the add went.
        clicks_.SetVersion4(HIWORD(lParam) == IconId);
        if (clicks_.Version4())
            OnShellReport(LOWORD(lParam), {GET_X_LPARAM(wParam), GET_Y_LPARAM(wParam)});
        else
            OnShellReport(static_cast<UINT>(lParam), {});
        return 0;
    }
    if (message == AddedMessage) {
        OnAdded(wParam);
        return 0;
    }
    if (message == taskbarCreated_ && taskbarCreated_ != 0) {
        // The shell restarted, or the DPI changed: a fresh icon at the current size.
        if (wish_.visible) {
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
        Publish();
        return message == WM_DISPLAYCHANGE ? Window::HandleMessage(message, wParam, lParam) : 0;
    case WM_TIMER:
        if (wParam == RetryTimer) {
            KillTimer(Handle(), RetryTimer);
            if (wish_.visible && !shown_)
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
        if (wParam && wish_.visible) {
            // The process may be ended once this returns: the icon goes first, if the
            // shell lets it in time.
            Remove();
            shell_->Finish(RemovalMilliseconds);
        }
        return 0;
    default:
        return Window::HandleMessage(message, wParam, lParam);
    }
}

} // namespace Tarn::Ui
