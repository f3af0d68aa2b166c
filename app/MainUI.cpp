#include "MainUI.h"

#include "LogonTaskWorker.h"
#include "PaletteActivation.h"
#include "UserSettings.h"
#include "VantleSettings.h"

#include "Tarn.Instances.h"
#include "Tarn.Ui.Application.h"
#include "Tarn.Windows.Shell.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <variant>

namespace MainUI {

static_assert(WM_PALETTE_REQUEST == 0x0464);

namespace {

constexpr wchar_t TrayTip[] = L"Vantle";
constexpr wchar_t PausedTrayTip[] = L"Vantle (paused)";
// While another program holds the instance name, it is asked for again this often.
constexpr UINT_PTR TakeNameTimer = 1;
constexpr UINT TakeNameMilliseconds = 2000;

// The shortcuts the menu offers, with the printed form each stands for.
std::array<std::pair<Tarn::Ui::MenuItem*, std::wstring_view>, 5> ShortcutChoices(TMainForm& form) {
    return {{{&form.ShortcutWinS, L"Win+S"},
             {&form.ShortcutWinSpace, L"Win+Space"},
             {&form.ShortcutWinR, L"Win+R"},
             {&form.ShortcutWinQ, L"Win+Q"},
             {&form.ShortcutAltSpace, L"Alt+Space"}}};
}

// What Vantle opens, and how the user knows each of them.
struct OpenedTarget {
    std::wstring_view target;
    std::wstring_view name;
};
constexpr std::array<OpenedTarget, 3> OpenedTargets{{
    {PaletteUri, L"Command Palette"},
    {Settings::SupportUrl, L"The support page"},
    {Settings::HomeUrl, L"The website"},
}};

} // namespace

TMainForm* MainForm = nullptr;

// ---- main window ----

TMainForm::TMainForm()
    : Form({.className = L"TMainForm", .caption = L"Vantle", .position = {0, 0}, .clientSize = {228, 120}}) {
    Tray.SetHint(TrayTip);
    Tray.SetPopupMenu(&PopupMenu1);
    Tray.OnClick = [this] { TrayClick(); };
    Tray.OnTaskbarCreated = [] { Tarn::Windows::Shell::DesktopIsBack(); };
    Tray.SetVisible(true);

    Support1.OnClick = [this] { Support1Click(); };
    Visitwebsite1.OnClick = [this] { Visitwebsite1Click(); };
    Startatlogon1.OnClick = [this] { Startatlogon1Click(); };
    for (const auto& [item, text] : ShortcutChoices(*this)) {
        const Shortcut choice = std::get<Shortcut>(ParseShortcut(text));
        item->Radio = true;
        item->OnClick = [this, choice] { ShortcutChoiceClick(choice); };
        Shortcut1.Items.push_back(item);
    }
    ShortcutOther.Radio = true;
    ShortcutOther.Visible = false;
    Shortcut1.Items.push_back(&ShortcutOther);
    Pause1.OnClick = [this] { Pause1Click(); };
    Exit1.OnClick = [this] { Exit1Click(); };
#if defined(VANTLE_WITHOUT_LOGON_ITEM) // the benchmarks' floor for the tray menu
    for (Tarn::Ui::MenuItem* item : {&Support1, &Visitwebsite1, &Shortcut1, &Pause1, &N1, &Exit1})
        PopupMenu1.Add(*item);
#else
    for (Tarn::Ui::MenuItem* item : {&Support1, &Visitwebsite1, &Startatlogon1, &Shortcut1, &Pause1, &N1, &Exit1})
        PopupMenu1.Add(*item);
    PopupMenu1.OnClose = [this] { PopupMenu1Close(); };
    LogonTaskWorker::Start(Handle(), WM_LOGON_STATE);
#endif
    PopupMenu1.OnPopup = [this] { PopupMenu1Popup(); };

    Delayed1Run.OnTimer = [this](Tarn::Ui::PostedCall& sender) { Delayed1RunTimer(sender); };
    WMSettingsChanged(); // the shortcut stored now, and a word when it is not understood
    UserSettings::Watch(Handle(), WM_SETTINGS_CHANGED);
    // A program that took the instance name first leaves this instance unfindable by a
    // later launch until the name is this instance's.
    if (!Tarn::Instances::TakeNameAgain())
        SetTimer(Handle(), TakeNameTimer, TakeNameMilliseconds, nullptr);
    PaletteRequestWindow.store(Handle()); // complete: the hook may ask now
}

TMainForm::~TMainForm() {
    HWND self = Handle();
    PaletteRequestWindow.compare_exchange_strong(self, nullptr);
    UserSettings::StopWatching();
    LogonTaskWorker::Stop();
}

LRESULT TMainForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PALETTE_REQUEST) {
        WMPaletteRequest();
        return 0;
    }
    if (message == WM_CLOSE)
        Delayed1Run.SetEnabled(false); // the program ends without a pending activation
    if (message == WM_SETTINGS_CHANGED) {
        WMSettingsChanged();
        return 0;
    }
    if (message == WM_LOGON_STATE) {
        WMLogonState(wParam);
        return 0;
    }
    if (message == WM_PALETTE_UNREACHED) {
        PaletteUnreached();
        return 0;
    }
    if (message == WM_OPEN_FAILED) {
        WMOpenFailed(wParam);
        return 0;
    }
    if (message == WM_TIMER && wParam == TakeNameTimer) {
        if (Tarn::Instances::TakeNameAgain())
            KillTimer(Handle(), TakeNameTimer);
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
    OpenCommandPalette(PaletteRequest::Shortcut);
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
    ShowBalloon(L"Vantle", std::wstring(OpenedTargets[what].name) +
                               L" could not be opened: the desktop did not answer. Try again once the taskbar is back.");
}

void TMainForm::WMSettingsChanged() {
    UseIgnoredPrograms(UserSettings::ReadIgnoredPrograms());
    const std::optional<std::wstring> stored = UserSettings::StoredShortcutText();
    const StoredShortcut meant = ShortcutFromStored(stored);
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
    ShowBalloon(L"Vantle", L"The shortcut \"" + stored.value_or(L"") +
                               L"\" in Vantle's settings was not understood, so Windows+S brings up the Command "
                               L"Palette.");
}

void TMainForm::ShortcutChoiceClick(const Shortcut& choice) {
    // The watcher sees the change too; applying it now spares the wait.
    if (UserSettings::WriteShortcut(choice) == ERROR_SUCCESS)
        WMSettingsChanged();
}

void TMainForm::Pause1Click() {
    Pause1.Checked = !Pause1.Checked;
    SetPaused(Pause1.Checked);
    Tray.SetHint(Pause1.Checked ? PausedTrayTip : TrayTip);
    Tray.SetDimmed(Pause1.Checked);
}

void TMainForm::PopupMenu1Popup() {
    bool known = false;
    for (const auto& [item, text] : ShortcutChoices(*this)) {
        item->Checked = std::get<Shortcut>(ParseShortcut(text)) == shortcut_;
        known = known || item->Checked;
    }
    ShortcutOther.Visible = !known;
    ShortcutOther.Checked = !known;
    ShortcutOther.Caption = DescribeShortcut(shortcut_);
}

void TMainForm::TrayClick() { OpenCommandPalette(PaletteRequest::TrayClick); }

void TMainForm::Support1Click() { Tarn::Windows::Shell::OpenInBackground(Settings::SupportUrl); }

void TMainForm::Visitwebsite1Click() { Tarn::Windows::Shell::OpenInBackground(Settings::HomeUrl); }

// The menu shows the state last read; a new reading follows each close, for the next open.
void TMainForm::PopupMenu1Close() { LogonTaskWorker::Refresh(); }

void TMainForm::Startatlogon1Click() {
    if (logonChangeRunning_)
        return;
    if (!LogonTaskWorker::Change(!Startatlogon1.Checked)) {
        MessageBoxW(Handle(),
                    L"Vantle could not ask the Task Scheduler: the thread that does it did not start.",
                    L"Vantle", MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
        return;
    }
    logonChangeRunning_ = true;
    Startatlogon1.Enabled = false; // greyed until the change has been carried out
}

void TMainForm::WMLogonState(WPARAM state) {
    LogonTaskWorker::Reported();
    Startatlogon1.Checked = (state & LogonTaskWorker::StateOn) != 0;
    if (state & LogonTaskWorker::ChangeEnded)
        logonChangeRunning_ = false;
    // Greyed while a change runs, and for good where this account may not start at logon.
    Startatlogon1.Enabled = !logonChangeRunning_ && !(state & LogonTaskWorker::Refused);
}

void TMainForm::Exit1Click() { SendMessageW(Handle(), WM_CLOSE, 0, 0); }

void ReportOpenFailure(const std::wstring& target) {
    // The message names the target by its place in the table: a message carries no
    // pointer another program could forge.
    const auto known = std::ranges::find(OpenedTargets, std::wstring_view(target), &OpenedTarget::target);
    HWND window = PaletteRequestWindow.load();
    if (known != OpenedTargets.end() && window)
        PostMessageW(window, WM_OPEN_FAILED, static_cast<WPARAM>(known - OpenedTargets.begin()), 0);
}

// The hook takes the stored settings from its first event; the main window reads them
// again once it exists, to say when the shortcut is not understood.
void Initialize() {
    InstallKeyboardHook(UserSettings::ReadShortcut().shortcut, UserSettings::ReadIgnoredPrograms());
}

void Finalize() {
    StopForegroundHelper();
    RemoveKeyboardHook();
}

} // namespace MainUI
