// Vantle: takes Windows+S from the system and brings up the Command Palette with it.
// The start-up and shutdown order of the whole program stands here, top to bottom.
#include "MainUI.h"

#include "Tarn.Instances.h"
#include "Tarn.System.h"
#include "Tarn.Ui.Application.h"
#include "Tarn.Windows.Shell.h"
#include "Tarn.Windows.ThemeApi.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using Tarn::Ui::Application;

    // Modules in dependency order; they finalise in reverse, after the main form is gone.
    Tarn::System::InitializeModule(Tarn::Windows::ThemeApi::Initialize, // before any window exists
                                   Tarn::Windows::ThemeApi::Finalize);
    Tarn::System::InitializeModule(Tarn::Instances::Initialize, Tarn::Instances::Finalize);
    Tarn::System::InitializeModule([] { Tarn::Windows::Shell::Initialize(); }, // the opening thread
                                   Tarn::Windows::Shell::Finalize);
    Tarn::System::InitializeModule(MainUI::Initialize, MainUI::Finalize); // the keyboard hook's thread

    Application.Initialize();
    Tarn::Instances::CheckInstance(Tarn::Instances::imTerminate); // a second launch ends here
    Application.MainFormOnTaskbar = true;
    Application.ShowMainForm = false;
    Application.CreateForm(MainUI::MainForm); // adds the tray icon
    Application.Run();

    Tarn::System::FinalizeModules(); // the main form first, then the modules in reverse
    return Tarn::System::ExitCode();
}
