#pragma once
// The program's user interface: the hidden main window with its tray icon, menu and
// deferral timer, the keyboard hook that takes Windows+S, and the palette activation.
#include "KeyboardHook.h"
#include "Tarn.Ui.Form.h"
#include "Tarn.Ui.PopupMenu.h"
#include "Tarn.Ui.Timer.h"
#include "Tarn.Ui.TrayIcon.h"

#include <windows.h>

#include <string>

namespace MainUI {

// Posted by the keyboard hook to ask for the palette.
inline constexpr UINT WM_PALETTE_REQUEST = WM_USER + 100;
// Posted when something could not be opened; wParam says what (OpenedTarget).
inline constexpr UINT WM_OPEN_FAILED = WM_USER + 101;
// Posted by the logon task's thread with the state it read (LogonTaskWorker).
inline constexpr UINT WM_LOGON_STATE = WM_USER + 102;

class TMainForm : public Tarn::Ui::Form {
public:
    TMainForm();
    ~TMainForm() override;

    Tarn::Ui::TrayIcon Tray;
    Tarn::Ui::PopupMenu PopupMenu1;
    Tarn::Ui::MenuItem Support1{L"Support"};
    Tarn::Ui::MenuItem Visitwebsite1{L"Visit website"};
    Tarn::Ui::MenuItem Startatlogon1{L"Start at logon"};
    Tarn::Ui::MenuItem N1{L"-"};
    Tarn::Ui::MenuItem Exit1{L"Exit"};
    Tarn::Ui::Timer Delayed1Run;

    void TrayClick();
    void Support1Click();
    void Visitwebsite1Click();
    void Startatlogon1Click();
    void PopupMenu1Close();
    void Exit1Click();
    void Delayed1RunTimer(Tarn::Ui::Timer& sender);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void WMPaletteRequest();
    void WMOpenFailed(WPARAM what);
    void WMLogonState(WPARAM state);

    bool logonChangeRunning_ = false;
};

// The main window; set only while it exists in full.
extern TMainForm* MainForm;

HWND GetCommandPaletteAppHWND();
void SendTrayClick(HWND window);
// Brings window to the foreground on a helper thread and returns at once; a window that
// does not answer is left as it is.
void ForceForeground(HWND window);
void OpenCommandPalette();

// Tells the main window, from any thread, that target could not be opened.
void ReportOpenFailure(const std::wstring& target);

// Module initialisation and finalisation: the keyboard hook's lifetime.
void Initialize();
void Finalize();

} // namespace MainUI
