// Vantle: takes Windows+S from the system and brings up the Command Palette with it.
// The start-up and shutdown order of the whole program stands here, top to bottom.
#include "CommandLine.h"
#include "Commands.h"
#include "ExitSignal.h"
#include "LogonTaskWorker.h"
#include "MainUI.h"
#include "NotificationWatch.h"
#include "Texts.h"
#include "UserSettings.h"

#include "Tarn.Handles.h"
#include "Tarn.Instances.h"
#include "Tarn.System.h"
#include "Tarn.Ui.Application.h"
#include "Tarn.Windows.Shell.h"
#include "Tarn.Windows.ThemeApi.h"

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace {

// The arguments after the program's own name.
std::vector<std::wstring> Arguments() {
    int count = 0;
    const Tarn::UniqueHandle<HLOCAL, LocalFree> argv(CommandLineToArgvW(GetCommandLineW(), &count));
    const auto* words = static_cast<wchar_t* const*>(argv.get());
    std::vector<std::wstring> arguments;
    for (int i = 1; words && i < count; ++i)
        arguments.emplace_back(words[i]);
    return arguments;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using Tarn::Ui::Application;

    // Vantle runs elevated, often from a folder the user can write. Libraries the system
    // loads by bare name from now on come from System32 only, never from beside the file.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);

    // The one-job forms for installers and scripts, before the single-instance check so
    // they work while Vantle runs.
    const CommandLine::Request request = CommandLine::Parse(Arguments());
    if (request.action != CommandLine::Action::Run)
        return Commands::Carry(request);

    // Modules and threads in dependency order; they finalise in reverse: what starts after
    // the main form before it goes, the rest after.
    Tarn::System::InitializeModule(Tarn::Windows::ThemeApi::Initialize, // before any window exists
                                   Tarn::Windows::ThemeApi::Finalize);
    Tarn::System::InitializeModule(Tarn::Instances::Initialize, Tarn::Instances::Finalize);
    // A second launch ends here, before it acts on the system: a second keyboard hook, even
    // for a moment, would sit in front of the first instance's and swallow its chord.
    Tarn::Instances::CheckInstance(Tarn::Instances::imTerminate);
    // When another program holds the name of the sign that tells a running Vantle, this
    // launch can hold no sign either: a copy of this file running in the session is then
    // the word, and this launch ends as the second. Neither the squatter stops Vantle nor
    // does a second copy take the shortcut.
    if (Tarn::Instances::OtherInstanceUnknown() && Commands::CopyRunsInThisSession())
        Tarn::System::Halt(Tarn::System::ExitCode());
    Tarn::System::InitializeModule(
        [] { Tarn::Windows::Shell::Initialize(nullptr, &MainUI::ReportOpenFailure); },
        Tarn::Windows::Shell::Finalize);
    // The notification watch's thread, before the hook's: the hook asks it about the
    // program in front from the first press, and it ends only once the hook has gone.
    Tarn::System::InitializeModule(MainUI::NotificationWatch::Start, MainUI::NotificationWatch::Stop);
    // The keyboard hook's thread, before any window, so a chord is swallowed from now on;
    // the foreground helper's, which the first activation starts, ends before it.
    Tarn::System::InitializeModule(MainUI::Initialize, MainUI::Finalize);

    Application.Initialize();
    Application.MainFormOnTaskbar = true;
    Application.ShowMainForm = false;
    Application.UnknownErrorText = Texts::Get(IDS_UNKNOWN_ERROR);
    Application.FailedCallText = Texts::Get(IDS_FAILED_CALL);
    Application.CreateForm(MainUI::MainForm); // adds the tray icon, through the tray's own thread
#if !defined(VANTLE_WITHOUT_LOGON_ITEM)
    // The logon task's thread, once its reports have a window: it reads the state for the
    // menu at once, and ends whenever it has nothing left to answer.
    Tarn::System::InitializeModule(
        [] { MainUI::LogonTaskWorker::Start(MainUI::MainForm->Handle(), MainUI::WM_LOGON_STATE); },
        MainUI::LogonTaskWorker::Stop);
#endif
    // The settings' watch, after the window has read them once: each change from here on
    // is posted to it.
    Tarn::System::InitializeModule(
        [] { UserSettings::Watch(MainUI::MainForm->Handle(), MainUI::WM_SETTINGS_CHANGED); },
        UserSettings::StopWatching);
    // The window is complete: the hook and the helpers post to it from now on, and no
    // longer once shutdown begins to take it apart.
    Tarn::System::InitializeModule([] { MainUI::PublishMainWindow(MainUI::MainForm->Handle()); },
                                   [] { MainUI::WithdrawMainWindow(MainUI::PublishedMainWindow()); });
    // An installer running as SYSTEM ends Vantle through this event, and the Restart
    // Manager brings back what it closed for an update. Not after a restart of Windows:
    // "restart apps after signing in" would start it without elevation, against the
    // user's own choice of Start at logon, which the logon task carries out.
    ExitSignal::Listen(MainUI::MainForm->Handle());
    Tarn::System::InitializeModule(nullptr, ExitSignal::StopListening);
    RegisterApplicationRestart(nullptr, RESTART_NO_CRASH | RESTART_NO_HANG | RESTART_NO_REBOOT);
    Application.Run();

    // From here the program only ends: a start made meanwhile waits for it to be gone.
    Tarn::Instances::MarkEnding();
    Tarn::System::FinalizeModules(); // the main form's watchers, the form, then the modules
    return Tarn::System::ExitCode();
}
