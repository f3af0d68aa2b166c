#pragma once
// The program's user interface: the hidden main window with its tray icon, menu and
// deferred activation, and the keyboard hook's lifetime, which takes Windows+S (or the
// shortcut the user chose). The activation itself is PaletteActivation's; the messages the
// window receives, and its handle as the other threads find it, are MainWindowMessages'.
// The threads and watches that report to it are started and stopped by the program's
// start-up (Vantle.cpp), once it exists.
#include "AboutText.h"
#include "KeyboardHook.h"
#include "MainWindowMessages.h"
#include "Shortcut.h"
#include "Tarn.Ui.Form.h"
#include "Tarn.Ui.PopupMenu.h"
#include "Tarn.Ui.PostedCall.h"
#include "Tarn.Ui.TrayIcon.h"
#include "Texts.h"

#include <windows.h>

#include <optional>
#include <string>

namespace MainUI {

class TMainForm : public Tarn::Ui::Form {
public:
    TMainForm();

    Tarn::Ui::TrayIcon Tray;
    Tarn::Ui::PopupMenu PopupMenu1;
    // Each caption's access key is the letter after "&", shown underlined.
    Tarn::Ui::MenuItem Open1{Texts::Get(IDS_MENU_OPEN)}; // the default item: what a click does
    Tarn::Ui::MenuItem Support1{Texts::Get(IDS_MENU_SUPPORT)};
    Tarn::Ui::MenuItem Visitwebsite1{Texts::Get(IDS_MENU_WEBSITE)};
    Tarn::Ui::MenuItem Startatlogon1{Texts::Get(IDS_MENU_START_AT_LOGON)};
    Tarn::Ui::MenuItem Shortcut1{Texts::Get(IDS_MENU_SHORTCUT)};
    // The shortcuts' captions are their names as shown (ShortcutChoices).
    Tarn::Ui::MenuItem ShortcutWinS{L""};
    Tarn::Ui::MenuItem ShortcutWinSpace{L""};
    Tarn::Ui::MenuItem ShortcutWinR{L""};
    Tarn::Ui::MenuItem ShortcutWinQ{L""};
    Tarn::Ui::MenuItem ShortcutAltSpace{L""};
    Tarn::Ui::MenuItem ShortcutCopilot{L""};
    Tarn::Ui::MenuItem ShortcutWindowsAlone{L""};
    Tarn::Ui::MenuItem ShortcutOther{L""}; // a shortcut none of the above, set by hand
    Tarn::Ui::MenuItem N2{L"-"};
    Tarn::Ui::MenuItem FullScreen1{Texts::Get(IDS_MENU_FULL_SCREEN)};
    Tarn::Ui::MenuItem Pause1{Texts::Get(IDS_MENU_PAUSE)};
    Tarn::Ui::MenuItem N1{L"-"};
    Tarn::Ui::MenuItem About1{Texts::Get(IDS_MENU_ABOUT)};
    Tarn::Ui::MenuItem Exit1{Texts::Get(IDS_MENU_EXIT)};
    Tarn::Ui::PostedCall Delayed1Run;

    void TrayClick();
    void Support1Click();
    void Visitwebsite1Click();
    void Startatlogon1Click();
    void ShortcutChoiceClick(const Shortcut& choice);
    void FullScreen1Click();
    void Pause1Click();
    void PopupMenu1Popup();
    void PopupMenu1Close();
    void About1Click();
    void Exit1Click();
    void Delayed1RunTimer(Tarn::Ui::PostedCall& sender);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void WMPaletteRequest();
    void WMOpenFailed(WPARAM what);
    void WMLogonState(WPARAM state);
    void ShowLogonItem();
    void ShowLogonRefusal(const std::wstring& reason);
    void WMSettingsChanged();
    // One balloon from the tray icon; a balloon that cannot be shown is left out.
    void ShowBalloon(const wchar_t* title, const std::wstring& text);
    // What an activation came to, told in a balloon where it needs a word (BalloonAfter).
    void TellAfterActivation(PressOutcome outcome);

    bool logonChangeRunning_ = false;
    bool logonRefused_ = false;      // this account may not start at logon
    bool logonBoxUp_ = false;        // the box that says why a change was refused
    HWND logonRefusalBox_ = nullptr; // its window, once made
    Shortcut shortcut_ = DefaultShortcut;
    bool leaveFullScreenAlone_ = true;
    ProgramList ignoredPrograms_; // the list in force, to name a press's program
    ShortcutSource shortcutSource_ = ShortcutSource::Default;
    std::optional<Shortcut> menuChoice_;                  // the shortcut last chosen in the menu
    std::optional<std::optional<std::wstring>> sourceOf_; // the stored text the source was told for
    bool aboutOpen_ = false;
    std::optional<std::wstring> refusedStoredText_; // the stored value last said to be not understood
};

// The main window; set only while it exists in full.
extern TMainForm* MainForm;

// Tells the main window, from any thread, that target could not be opened.
void ReportOpenFailure(const std::wstring& target);

// Module initialisation and finalisation: the keyboard hook's lifetime, and the
// foreground helper's end.
void Initialize();
void Finalize();

} // namespace MainUI
