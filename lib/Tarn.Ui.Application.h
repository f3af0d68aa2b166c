#pragma once
// The application object: owns the main form, runs the message loop and handles the
// errors that escape event and message handlers. The main form's window doubles as the
// application's own window, so the program has no further hidden window for it.
#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tarn::Ui {

class Form;

// An error that is dropped silently when it reaches the application.
class Abort : public std::runtime_error {
public:
    Abort() : std::runtime_error("Operation aborted") {}
};

class TApplication {
public:
    bool MainFormOnTaskbar = false;
    bool ShowMainForm = true;
    // What the default error handling says of an error that carries no text of its own,
    // in the program's language.
    std::wstring UnknownErrorText;

    // Prepares the application and registers its teardown, which destroys the main form
    // before the finalisation of every module initialised before it.
    void Initialize();

    // Constructs the main form and publishes it in reference only once it is complete; the
    // reference is cleared again before the form is destroyed.
    template <class TForm>
    void CreateForm(TForm*& reference) {
        auto form = std::make_unique<TForm>();
        TForm* created = form.get();
        AdoptMainForm(std::move(form), [&reference] { reference = nullptr; });
        reference = created;
    }

    // Runs the message loop until the quit message. Between messages it also waits for the
    // handles given to Watch, and runs a handle's handler on this thread once it is set,
    // so nothing needs a thread of its own to wait for them.
    void Run();
    void Watch(HANDLE handle, std::function<void()> onSignal);
    void Unwatch(HANDLE handle);
    void Terminate();
    bool Terminated() const { return terminated_; }
    void ProcessMessages();

    // The default error handling: a message box with the error's text, then go on.
    void HandleException(std::exception_ptr error);

    // The session is ending: leave at once through the normal shutdown.
    [[noreturn]] void EndSession();

    Form* MainForm() const { return mainForm_.get(); }
    HWND Handle() const;
    std::wstring Title() const;

    void DestroyForms();

private:
    void AdoptMainForm(std::unique_ptr<Form> form, std::function<void()> unpublish);

    std::vector<HANDLE> watchedHandles_;                 // as the wait takes them
    std::vector<std::function<void()>> watchedHandlers_; // the handler of each, in the same order
    std::unique_ptr<Form> mainForm_;
    std::function<void()> unpublish_;
    bool terminated_ = false;
};

extern TApplication Application;

} // namespace Tarn::Ui
