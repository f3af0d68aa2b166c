#pragma once
// A notification-area icon with a hidden window of its own that receives the shell's
// reports, re-adds the icon when the shell restarts and leaves with the session.
#include "Tarn.Handles.h"
#include "Tarn.Ui.TrayRules.h"
#include "Tarn.Ui.Window.h"

#include <shellapi.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Tarn::Ui {

class PopupMenu;

// The message the shell reports icon events with; lParam carries the mouse message.
inline constexpr UINT TrayCallbackMessage = WM_USER + 1;
inline constexpr UINT BalloonTimeoutMilliseconds = 10000;

// The shell's icon call, Shell_NotifyIconW unless a test stands in for it.
using ShellNotify = BOOL (*)(DWORD message, NOTIFYICONDATAW* data);

// The icon resource name of module, at size pixels, in the dimmed form that says the
// program is paused (see DimIconImage); null when it cannot be made. The caller owns it.
HICON LoadDimmedIcon(HMODULE module, const wchar_t* name, int size);

class TrayIcon : public Window {
public:
    explicit TrayIcon(ShellNotify notify = &Shell_NotifyIconW);
    ~TrayIcon() override;

    void SetHint(std::wstring_view hint);
    const std::wstring& Hint() const { return hint_; }
    // The dimmed icon says the program is paused.
    void SetDimmed(bool dimmed);
    bool Dimmed() const { return dimmed_; }
    void SetPopupMenu(PopupMenu* menu) { menu_ = menu; }
    void SetVisible(bool visible);
    bool Visible() const { return visible_; }
    // Whether the shell has the icon; it may refuse it for a while after Visible is set.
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
    NOTIFYICONDATAW Record(UINT flags) const;
    void Add();
    void RetryLater();
    void Remove();
    void Modify(UINT flags);
    void LoadIconForDpi();
    void OnShellReport(UINT report, POINT anchor);

    std::wstring hint_;
    BalloonField balloonTitle_{BalloonTitleLimit};
    BalloonField balloonText_{BalloonTextLimit};
    TrayClickRule clicks_;
    PopupMenu* menu_ = nullptr;
    ShellNotify notify_;
    bool visible_ = false;
    bool shown_ = false;
    bool dimmed_ = false;
    bool balloonPending_ = false; // asked for while the shell had no icon
    std::uint64_t firstRefusal_ = 0;
    UINT taskbarCreated_ = 0;
    UniqueHandle<HICON, DestroyIcon> icon_;
};

} // namespace Tarn::Ui
