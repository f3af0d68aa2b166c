#include "MainUI.h"

#include "AboutBox.h"
#include "LogonRefusals.h"
#include "LogonTaskWorker.h"
#include "MenuCaptions.h"
#include "PaletteActivation.h"
#include "PressLog.h"
#include "UserSettings.h"
#include "VantleSettings.h"

#include "Tarn.Handles.h"
#include "Tarn.Instances.h"
#include "Tarn.Ui.Application.h"
#include "Tarn.Windows.Shell.h"
#include "Tarn.Windows.ThemeApi.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace MainUI {

namespace {

// While the sign's name is another program's, it is asked for again this often.
constexpr UINT_PTR AskTheSignTimer = 1;
constexpr UINT AskTheSignMilliseconds = 2000;

// The shortcuts the menu offers, each with the item that stands for it.
std::array<std::pair<Tarn::Ui::MenuItem*, Shortcut>, 7> ShortcutChoices(TMainForm& form) {
    return {{{&form.ShortcutWinS, DefaultShortcut},
             {&form.ShortcutWinSpace, {.modifiers = Modifier::Win, .key = VK_SPACE}},
             {&form.ShortcutWinR, {.modifiers = Modifier::Win, .key = 'R'}},
             {&form.ShortcutWinQ, {.modifiers = Modifier::Win, .key = 'Q'}},
             {&form.ShortcutAltSpace, {.modifiers = Modifier::Alt, .key = VK_SPACE}},
             {&form.ShortcutCopilot, CopilotKey},
             {&form.ShortcutWindowsAlone, WindowsKeyAlone}}};
}

// What Vantle opens, and what the user is told when it could not be opened.
struct OpenedTarget {
    std::wstring_view target;
    UINT failure;
};
constexpr std::array<OpenedTarget, 3> OpenedTargets{{
    {PaletteUri, IDS_OPEN_FAILED_PALETTE},
    {Settings::SupportUrl, IDS_OPEN_FAILED_SUPPORT},
    {Settings::HomeUrl, IDS_OPEN_FAILED_WEBSITE},
}};

// The main thread's: where the window of the box being made is noted, while it is made.
HWND* BoxBeingMade = nullptr;

// The first window that is no child, made on this thread while the hook is in, is the box.
LRESULT CALLBACK NoteTheBox(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && BoxBeingMade) {
        const auto* made = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
        if (!(made->lpcs->style & WS_CHILD)) {
            *BoxBeingMade = reinterpret_cast<HWND>(wParam);
            BoxBeingMade = nullptr;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

using ThreadHook = Tarn::UniqueHandle<HHOOK, UnhookWindowsHookEx>;

} // namespace

TMainForm* MainForm = nullptr;

// ---- main window ----

TMainForm::TMainForm()
    : Form({.className = L"TMainForm", .caption = L"Vantle", .position = {0, 0}, .clientSize = {228, 120}}) {
    Tray.SetHint(Texts::Get(IDS_APP_NAME));
    Tray.SetPopupMenu(&PopupMenu1);
    Tray.OnClick = [this] { TrayClick(); };
    Tray.OnTaskbarCreated = [] { Tarn::Windows::Shell::DesktopIsBack(); };
    Tray.SetVisible(true);

    Open1.Default = true;
    Open1.OnClick = [this] { TrayClick(); };
    Support1.OnClick = [this] { Support1Click(); };
    Visitwebsite1.OnClick = [this] { Visitwebsite1Click(); };
    Startatlogon1.OnClick = [this] { Startatlogon1Click(); };
    unsigned place = 0;
    for (const auto& [item, shortcut] : ShortcutChoices(*this)) {
        const Shortcut choice = shortcut; // a copy: clang's lambdas take no structured binding
        item->Caption = NumberedCaption(++place, Texts::ShowShortcut(choice));
        item->Radio = true;
        item->OnClick = [this, choice] { ShortcutChoiceClick(choice); };
        Shortcut1.Items.push_back(item);
    }
    ShortcutOther.Radio = true;
    ShortcutOther.Visible = false;
    Shortcut1.Items.push_back(&ShortcutOther);
    FullScreen1.OnClick = [this] { FullScreen1Click(); };
    Shortcut1.Items.push_back(&N2);
    Shortcut1.Items.push_back(&FullScreen1);
    Pause1.OnClick = [this] { Pause1Click(); };
    Exit1.OnClick = [this] { Exit1Click(); };
    About1.OnClick = [this] { About1Click(); };
#if defined(VANTLE_WITHOUT_LOGON_ITEM) // the benchmarks' floor for the tray menu
    for (Tarn::Ui::MenuItem* item :
         {&Open1, &Support1, &Visitwebsite1, &Shortcut1, &Pause1, &N1, &About1, &Exit1})
        PopupMenu1.Add(*item);
#else
    for (Tarn::Ui::MenuItem* item :
         {&Open1, &Support1, &Visitwebsite1, &Startatlogon1, &Shortcut1, &Pause1, &N1, &About1, &Exit1})
        PopupMenu1.Add(*item);
    PopupMenu1.OnClose = [this] { PopupMenu1Close(); };
#endif
    PopupMenu1.OnPopup = [this] { PopupMenu1Popup(); };

    Delayed1Run.OnTimer = [this](Tarn::Ui::PostedCall& sender) { Delayed1RunTimer(sender); };
    WMSettingsChanged(); // the shortcut stored now, and a word when it is not understood
    // Started while another program held the name of the sign that tells a running Vantle:
    // no later launch can find this one until it holds the sign.
    if (Tarn::Instances::OtherInstanceUnknown())
        SetTimer(Handle(), AskTheSignTimer, AskTheSignMilliseconds, nullptr);
}

LRESULT TMainForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PALETTE_REQUEST) {
        WMPaletteRequest();
        return 0;
    }
    if (message == WM_CLOSE)
        Delayed1Run.SetEnabled(false); // the program ends without a pending activation
    if (message == WM_SETTINGCHANGE)
        Tarn::Windows::ThemeApi::FollowSystemMode(); // Windows' mode or high contrast may have changed
    if (message == WM_SETTINGS_CHANGED) {
        WMSettingsChanged();
        return 0;
    }
    if (message == WM_LOGON_STATE) {
        WMLogonState(wParam);
        return 0;
    }
    if (message == WM_PALETTE_UNREACHED) {
        PressLog::NotInSight();
        PaletteUnreached();
        return 0;
    }
    if (message == WM_PALETTE_WINDOW) {
        PaletteWindowSeen();
        return 0;
    }
    if (message == WM_OPEN_FAILED) {
        WMOpenFailed(wParam);
        return 0;
    }
    if (message == WM_TIMER && wParam == AskTheSignTimer) {
        if (Tarn::Instances::AskTheSignAgain()) {
            KillTimer(Handle(), AskTheSignTimer);
            // A launch made the sign once the name was free, before this one could: it
            // runs, so this one ends, and one Vantle takes the shortcut.
            if (Tarn::Instances::IsOtherInstanceRunning())
                Exit1Click();
        }
        return 0;
    }
    return Form::HandleMessage(message, wParam, lParam);
}

void TMainForm::WMPaletteRequest() {
    // Only arm the deferred activation, so requests that come together make one. It runs
    // as soon as the loop takes its message, with no timer's minimum to wait for. If the
    // system refuses the post, it stays disarmed and the next request tries again.
    Delayed1Run.SetEnabled(true);
}

void TMainForm::Delayed1RunTimer(Tarn::Ui::PostedCall& sender) {
    sender.SetEnabled(false);
    TellAfterActivation(OpenCommandPalette(PaletteRequest::Shortcut));
}

void TMainForm::TellAfterActivation(PressOutcome outcome) {
    const std::optional<ActivationBalloon> balloon = BalloonAfter(outcome);
    if (!balloon)
        return;
    ShowBalloon(Texts::Get(balloon->title).c_str(),
                balloon->namesShortcut ? Texts::Format(balloon->text, {Texts::ShowShortcut(shortcut_)})
                                       : Texts::Get(balloon->text));
}

void TMainForm::ShowBalloon(const wchar_t* title, const std::wstring& text) {
    try {
        Tray.SetBalloonTitle(title);
        Tray.SetBalloonHint(text);
        Tray.ShowBalloonHint();
    } catch (...) {
        // A missing balloon is no reason to bother the user.
    }
}

void TMainForm::WMOpenFailed(WPARAM what) {
    if (what >= OpenedTargets.size())
        return;
    ShowBalloon(Texts::Get(IDS_APP_NAME).c_str(), Texts::Get(OpenedTargets[what].failure));
}

void TMainForm::WMSettingsChanged() {
    ignoredPrograms_ = UserSettings::ReadIgnoredPrograms();
    UseIgnoredPrograms(ignoredPrograms_);
    leaveFullScreenAlone_ = UserSettings::ReadLeaveFullScreenAlone();
    UseFullScreenRule(leaveFullScreenAlone_);
    const StoredShortcut meant = UserSettings::ReadShortcut();
    const std::optional<std::wstring>& stored = meant.text;
    if (sourceOf_ != stored) {
        shortcutSource_ = ShortcutSourceOf(stored.has_value(), meant, !sourceOf_.has_value(), menuChoice_);
        sourceOf_ = stored;
    }
    if (meant.shortcut != shortcut_) {
        shortcut_ = meant.shortcut;
        UseShortcut(shortcut_);
    }
    if (meant.understood) {
        refusedStoredText_.reset();
        return;
    }
    if (refusedStoredText_ == stored)
        return; // said once for this value
    refusedStoredText_ = stored;
    ShowBalloon(Texts::Get(IDS_APP_NAME).c_str(), Texts::Format(meant.told));
}

void TMainForm::ShortcutChoiceClick(const Shortcut& choice) {
    menuChoice_ = choice;
    // The watcher sees the change too; applying it now spares the wait.
    if (UserSettings::WriteShortcut(choice) != ERROR_SUCCESS)
        return;
    WMSettingsChanged();
    // Start loses its key: the user is told where it still is.
    if (choice.IsWindowsKeyAlone())
        ShowBalloon(Texts::Get(IDS_APP_NAME).c_str(), Texts::TellShortcutChosen(choice));
}

void TMainForm::FullScreen1Click() {
    if (UserSettings::WriteLeaveFullScreenAlone(!leaveFullScreenAlone_) == ERROR_SUCCESS)
        WMSettingsChanged();
}

void TMainForm::Pause1Click() {
    Pause1.Checked = !Pause1.Checked;
    SetPaused(Pause1.Checked);
    Tray.SetHint(Texts::Get(Pause1.Checked ? IDS_TIP_PAUSED : IDS_APP_NAME));
    Tray.SetDimmed(Pause1.Checked);
}

void TMainForm::PopupMenu1Popup() {
    // Read again at each opening too: a change told to other programs first may not reach
    // an elevated one.
    Tarn::Windows::ThemeApi::FollowSystemMode();
    bool known = false;
    for (const auto& [item, choice] : ShortcutChoices(*this)) {
        item->Checked = choice == shortcut_;
        known = known || item->Checked;
    }
    ShortcutOther.Visible = !known;
    ShortcutOther.Checked = !known;
    ShortcutOther.Caption =
        NumberedCaption(ShortcutChoices(*this).size() + 1, Texts::ShowShortcut(shortcut_));
    FullScreen1.Checked = leaveFullScreenAlone_;
}

void TMainForm::TrayClick() {
    TellAfterActivation(OpenCommandPalette(PaletteRequest::TrayClick));
}

void TMainForm::Support1Click() {
    Tarn::Windows::Shell::OpenInBackground(Settings::SupportUrl);
}

void TMainForm::Visitwebsite1Click() {
    Tarn::Windows::Shell::OpenInBackground(Settings::HomeUrl);
}

// The menu shows the state last read; a new reading follows each close, for the next open.
void TMainForm::PopupMenu1Close() {
    LogonTaskWorker::Refresh();
}

void TMainForm::Startatlogon1Click() {
    switch (StartAtLogon::MenuItem(logonChangeRunning_, logonRefused_, logonBoxUp_).choice) {
    case StartAtLogon::ItemChoice::BringBoxToFront:
        // A window of this thread: nothing here waits on another program.
        if (logonRefusalBox_)
            SetForegroundWindow(logonRefusalBox_);
        return;
    case StartAtLogon::ItemChoice::Nothing:
        return;
    case StartAtLogon::ItemChoice::Change:
        break;
    }
    if (!LogonTaskWorker::Change(!Startatlogon1.Checked)) {
        MessageBoxW(Handle(), Texts::Get(IDS_LOGON_THREAD_FAILED).c_str(), Texts::Get(IDS_APP_NAME).c_str(),
                    MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
        return;
    }
    logonChangeRunning_ = true;
    ShowLogonItem(); // greyed until the change has been carried out
}

void TMainForm::ShowLogonItem() {
    Startatlogon1.Enabled = StartAtLogon::MenuItem(logonChangeRunning_, logonRefused_, logonBoxUp_).enabled;
}

void TMainForm::WMLogonState(WPARAM state) {
    LogonTaskWorker::Reported();
    Startatlogon1.Checked = (state & LogonTaskWorker::StateOn) != 0;
    if (state & LogonTaskWorker::ChangeEnded)
        logonChangeRunning_ = false;
    logonRefused_ = (state & LogonTaskWorker::Refused) != 0;
    ShowLogonItem();
    if (state & LogonTaskWorker::ChangeRefused)
        ShowLogonRefusal(LogonTaskWorker::TakeRefusal());
}

void TMainForm::ShowLogonRefusal(const std::wstring& reason) {
    if (reason.empty() || logonBoxUp_)
        return;
    // The box's window is noted as it is made, so a second choice of the item brings it
    // forward. Reports that come while it is up are handled by its loop meanwhile.
    logonBoxUp_ = true;
    ShowLogonItem();
    BoxBeingMade = &logonRefusalBox_;
    {
        const ThreadHook noting(SetWindowsHookExW(WH_CBT, NoteTheBox, nullptr, GetCurrentThreadId()));
        MessageBoxW(Handle(), reason.c_str(), Texts::Get(IDS_APP_NAME).c_str(),
                    MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
    }
    BoxBeingMade = nullptr;
    logonRefusalBox_ = nullptr;
    logonBoxUp_ = false;
    ShowLogonItem();
}

void TMainForm::About1Click() {
    if (aboutOpen_)
        return; // one box at a time
    aboutOpen_ = true;
    AboutFacts facts;
    facts.shortcut = Texts::ShowShortcut(shortcut_);
    facts.source = shortcutSource_;
    facts.paused = Pause1.Checked;
    facts.leaveFullScreenAlone = leaveFullScreenAlone_;
    facts.hookInstalled = HookStatus.handle.load() != nullptr;
    facts.hookPutBack = HookStatus.putBack.load();
    facts.ignoredPrograms = &ignoredPrograms_;
    About::Show(Handle(), std::move(facts));
    aboutOpen_ = false;
}

void TMainForm::Exit1Click() {
    SendMessageW(Handle(), WM_CLOSE, 0, 0);
}

void ReportOpenFailure(const std::wstring& target) {
    // The message names the target by its place in the table: a message carries no
    // pointer another program could forge.
    const auto known = std::ranges::find(OpenedTargets, std::wstring_view(target), &OpenedTarget::target);
    HWND window = PublishedMainWindow();
    if (known != OpenedTargets.end() && window)
        PostMessageW(window, WM_OPEN_FAILED, static_cast<WPARAM>(known - OpenedTargets.begin()), 0);
}

// The hook takes the stored settings from its first event; the main window reads them
// again once it exists, to say when the shortcut is not understood.
void Initialize() {
    InstallKeyboardHook(UserSettings::ReadShortcut().shortcut, UserSettings::ReadIgnoredPrograms(),
                        UserSettings::ReadLeaveFullScreenAlone());
}

void Finalize() {
    StopForegroundHelper();
    RemoveKeyboardHook();
    WithdrawPressSnapshot();
}

} // namespace MainUI
