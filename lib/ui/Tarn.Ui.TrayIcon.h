#pragma once
// A notification-area icon with a hidden window of its own that receives the shell's
// reports, re-adds the icon when the shell restarts and leaves with the session. What it
// shows is handed to the tray's own thread (TrayShellThread), so nothing here waits on
// the shell.
#include "Tarn.Ui.TrayRules.h"
#include "Tarn.Ui.TrayShellThread.h"
#include "Tarn.Ui.Window.h"

#include <shellapi.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Tarn::Ui {

class PopupMenu;

// The message the shell reports icon events with; lParam carries the mouse message.
inline constexpr UINT TrayCallbackMessage = WM_USER + 1;
// How long the icon's removal may take at the end, when the shell does not answer.
inline constexpr DWORD RemovalMilliseconds = 2000;

// The icon resource name of module, at size pixels, in the dimmed form that says the
// program is paused (see DimIconImage); null when it cannot be made. The caller owns it.
HICON LoadDimmedIcon(HMODULE module, const wchar_t* name, int size);

class TrayIcon : public Window {
public:
    explicit TrayIcon(ShellNotify notify = &Shell_NotifyIconW);
    ~TrayIcon() override;

    void SetHint(std::wstring_view hint);
    const std::wstring& Hint() const { return wish_.tip; }
    // The dimmed icon says the program is paused.
    void SetDimmed(bool dimmed);
    bool Dimmed() const { return dimmed_; }
    void SetPopupMenu(PopupMenu* menu) { menu_ = menu; }
    void SetVisible(bool visible);
    bool Visible() const { return wish_.visible; }
    // Whether the shell has taken the icon, as the tray's thread last reported; it may
    // refuse it for a while after Visible is set.
    bool Shown() const { return shown_; }

    void SetBalloonTitle(std::wstring_view title);
    void SetBalloonHint(std::wstring_view text);
    void ShowBalloonHint();

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void()> OnTaskbarCreated; // the shell has come (back), after the icon's own re-add

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Publish();
    void Add();
    void OnAdded(WPARAM result);
    void RetryLater();
    void Remove();
    void LoadIconForDpi();
    void OnShellReport(UINT report, POINT anchor);

    BalloonField balloonTitle_{BalloonTitleLimit};
    BalloonField balloonText_{BalloonTextLimit};
    TrayClickRule clicks_;
    PopupMenu* menu_ = nullptr;
    bool shown_ = false;
    bool dimmed_ = false;
    std::uint64_t firstRefusal_ = 0;
    UINT taskbarCreated_ = 0;
    TrayWish
        wish_; // what the icon should be, its tip and whether it shows: handed to the tray's thread whole
    std::unique_ptr<TrayShellThread> shell_;
};

} // namespace Tarn::Ui
