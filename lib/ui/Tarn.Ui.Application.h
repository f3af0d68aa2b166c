#pragma once
// The application object: owns the main form, runs the message loop and handles the
// errors that escape event and message handlers. The main form's window doubles as the
// application's own window; a message-only window of its own only hears the handles it
// watches.
#include "Tarn.Faults.h"

#include <windows.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tarn::Ui {

class Window;

class TApplication {
public:
    // Errors escaping any window's handler come to HandleException.
    TApplication() noexcept;

    bool MainFormOnTaskbar = false;
    bool ShowMainForm = true;
    // What the default error handling says, in the program's language: of an error that
    // carries no text for the user (a fault of the program's own), and of a failed call,
    // with %1 the call and %2 the system's text for its error.
    std::wstring UnknownErrorText;
    std::wstring FailedCallText;

    // Prepares the application and registers its teardown, which destroys the main form
    // before the finalisation of every module initialised before it.
    void Initialize();

    // Constructs the main form and publishes it in reference only once it is complete; the
    // reference is cleared again before the form is destroyed.
    template <class TForm> void CreateForm(TForm*& reference) {
        auto form = std::make_unique<TForm>();
        TForm* created = form.get();
        AdoptMainForm(std::move(form), [&reference] { reference = nullptr; });
        reference = created;
    }

    // Runs the message loop until the quit message.
    void Run();
    // Runs onSignal on this thread each time handle is set, from any message loop of the
    // thread: this one, a menu's or a message box's. The system's thread pool waits for
    // the handle and only posts to the application's own message-only window. Call both
    // from this thread, and Unwatch before the handle is closed.
    void Watch(HANDLE handle, std::function<void()> onSignal);
    void Unwatch(HANDLE handle);
    void Terminate();
    bool Terminated() const { return terminated_; }
    void ProcessMessages();

    // The default error handling: a message box with the error's text, then go on.
    void HandleException(std::exception_ptr error);

    // The session is ending: leave at once through the normal shutdown.
    [[noreturn]] void EndSession();

    Window* MainForm() const { return mainForm_.get(); }
    HWND Handle() const;
    std::wstring Title() const;

    void DestroyForms();

private:
    void AdoptMainForm(std::unique_ptr<Window> form, std::function<void()> unpublish);

    struct Signal; // what a wait of the thread pool touches: posted to, and one flag
    struct Watched {
        HANDLE handle = nullptr;
        std::function<void()> onSignal;
        std::unique_ptr<Signal> signal;
        HANDLE wait = nullptr; // the thread pool's, for one signal at a time
    };
    static LRESULT CALLBACK WatchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool Arm(Watched& watched);
    static void Disarm(Watched& watched);
    void Signalled(std::uint32_t ticket);

    std::vector<Watched> watched_;
    HWND watchWindow_ = nullptr;
    std::uint32_t lastTicket_ = 0;
    std::unique_ptr<Window> mainForm_;
    std::function<void()> unpublish_;
    bool terminated_ = false;
};

extern TApplication Application;

} // namespace Tarn::Ui
