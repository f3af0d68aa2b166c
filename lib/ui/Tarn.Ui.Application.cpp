#include "Tarn.Ui.Application.h"

#include "Tarn.System.h"
#include "Tarn.Text.h"
#include "Tarn.Ui.Window.h"
#include "Tarn.Windows.Paths.Rules.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace Tarn::Ui {

TApplication Application;

namespace {

// To the watch window from the thread pool: wParam names the watch by its ticket.
constexpr UINT WatchSignalledMessage = WM_APP;
constexpr wchar_t WatchWindowClass[] = L"TarnApplicationWatches";

std::wstring Widen(const char* text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 1)
        return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1));
    return wide;
}

} // namespace

TApplication::TApplication() noexcept {
    SetErrorHandler([](std::exception_ptr error) { Application.HandleException(std::move(error)); });
}

void TApplication::Initialize() {
    System::InitializeModule(nullptr, [] { Application.DestroyForms(); });
}

void TApplication::AdoptMainForm(std::unique_ptr<Window> form, std::function<void()> unpublish) {
    mainForm_ = std::move(form);
    unpublish_ = std::move(unpublish);
}

void TApplication::DestroyForms() {
    if (unpublish_)
        std::exchange(unpublish_, nullptr)();
    mainForm_.reset();
}

HWND TApplication::Handle() const {
    return mainForm_ ? mainForm_->Handle() : nullptr;
}

std::wstring TApplication::Title() const {
    // The executable's name without its folder and extension.
    std::wstring name(Windows::Paths::FileNameOf(System::ExecutablePath()));
    if (const auto dot = name.find_last_of(L'.'); dot != std::wstring::npos && dot > 0)
        name.erase(dot);
    return name;
}

void TApplication::Run() {
    if (ShowMainForm && mainForm_)
        ShowWindow(mainForm_->Handle(), SW_SHOW);
    while (!terminated_) {
        if (MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) ==
            WAIT_FAILED)
            break;
        ProcessMessages();
    }
    terminated_ = true;
}

// The thread pool's side of one watch. A message that says a handle was set, from
// whoever, runs its handler only when the pool really raised the flag.
struct TApplication::Signal {
    HWND window = nullptr;
    std::uint32_t ticket = 0;
    std::atomic<bool> raised{false};

    static void CALLBACK Raise(void* context, BOOLEAN) {
        auto& signal = *static_cast<Signal*>(context);
        signal.raised.store(true);
        PostMessageW(signal.window, WatchSignalledMessage, signal.ticket, 0);
    }
};

LRESULT CALLBACK TApplication::WatchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WatchSignalledMessage)
        return DefWindowProcW(window, message, wParam, lParam);
    try {
        Application.Signalled(static_cast<std::uint32_t>(wParam));
    } catch (...) {
        Application.HandleException(std::current_exception());
    }
    return 0;
}

bool TApplication::Arm(Watched& watched) {
    // Once per signal: the next wait is registered after the handler has run, so a
    // handle that stays set is not reported again and again meanwhile.
    return RegisterWaitForSingleObject(&watched.wait, watched.handle, &Signal::Raise, watched.signal.get(),
                                       INFINITE, WT_EXECUTEONLYONCE | WT_EXECUTEINWAITTHREAD) != FALSE;
}

void TApplication::Disarm(Watched& watched) {
    // Waits for a callback under way, which only posts and never waits itself, so the
    // flag it touches may go.
    if (watched.wait)
        UnregisterWaitEx(std::exchange(watched.wait, nullptr), INVALID_HANDLE_VALUE);
}

void TApplication::Watch(HANDLE handle, std::function<void()> onSignal) {
    Unwatch(handle);
    if (!handle)
        return;
    if (!watchWindow_) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &TApplication::WatchWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = WatchWindowClass;
        RegisterClassExW(&windowClass);
        // Message-only: no other program enumerates it or broadcasts to it.
        watchWindow_ = CreateWindowExW(0, WatchWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
        if (!watchWindow_)
            return;
    }
    Watched watched{.handle = handle, .onSignal = std::move(onSignal), .signal = std::make_unique<Signal>()};
    watched.signal->window = watchWindow_;
    watched.signal->ticket = ++lastTicket_;
    if (Arm(watched))
        watched_.push_back(std::move(watched));
}

void TApplication::Unwatch(HANDLE handle) {
    const auto at = std::ranges::find(watched_, handle, &Watched::handle);
    if (at == watched_.end())
        return;
    Disarm(*at);
    watched_.erase(at);
}

void TApplication::Signalled(std::uint32_t ticket) {
    const auto find = [this, ticket] {
        return std::ranges::find_if(watched_,
                                    [ticket](const Watched& w) { return w.signal->ticket == ticket; });
    };
    auto at = find();
    if (at == watched_.end() || !at->signal->raised.exchange(false))
        return;
    Disarm(*at); // the pool is done with this wait
    const auto armAgain = [this, &find] {
        auto still = find(); // still watched, after what the handler did
        if (still != watched_.end() && !still->wait && !Arm(*still))
            watched_.erase(still);
    };
    // A copy: the handler may watch or unwatch.
    const std::function<void()> onSignal = at->onSignal;
    try {
        if (onSignal)
            onSignal();
    } catch (...) {
        armAgain();
        throw;
    }
    armAgain();
}

void TApplication::ProcessMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            terminated_ = true;
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void TApplication::Terminate() {
    // A menu open on this thread runs a loop of its own that does not end for the quit
    // message: it is closed first. A message box's loop ends for it by itself.
    EndMenu();
    PostQuitMessage(0);
}

void TApplication::HandleException(std::exception_ptr error) {
    std::wstring text = UnknownErrorText;
    try {
        std::rethrow_exception(std::move(error));
    } catch (const Abort&) {
        return;
    } catch (const CallFailed& e) {
        const std::wstring call = Widen(e.what());
        const std::wstring why = System::DescribeError(static_cast<long>(HRESULT_FROM_WIN32(e.Error())));
        const std::wstring_view arguments[] = {call, why};
        text = Text::Substitute(FailedCallText, arguments);
    } catch (...) {
        // A fault of the program's own: its English detail would tell the user nothing.
    }
    MessageBoxW(Handle(), text.c_str(), Title().c_str(), MB_OK | MB_ICONERROR);
}

void TApplication::EndSession() {
    System::Halt(System::ExitCode());
}

} // namespace Tarn::Ui
