#include "Tarn.Ui.Application.h"

#include "Tarn.System.h"
#include "Tarn.Ui.Form.h"
#include "Tarn.Windows.Paths.Rules.h"

#include <algorithm>
#include <utility>

namespace Tarn::Ui {

TApplication Application;

namespace {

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

void TApplication::Initialize() {
    System::InitializeModule(nullptr, [] { Application.DestroyForms(); });
}

void TApplication::AdoptMainForm(std::unique_ptr<Form> form, std::function<void()> unpublish) {
    mainForm_ = std::move(form);
    unpublish_ = std::move(unpublish);
}

void TApplication::DestroyForms() {
    if (unpublish_)
        std::exchange(unpublish_, nullptr)();
    mainForm_.reset();
}

HWND TApplication::Handle() const { return mainForm_ ? mainForm_->Handle() : nullptr; }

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
        const auto count = static_cast<DWORD>(watchedHandles_.size());
        const DWORD woke =
            MsgWaitForMultipleObjectsEx(count, watchedHandles_.data(), INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke < WAIT_OBJECT_0 + count) {
            // A copy: the handler may watch or unwatch.
            const std::function<void()> onSignal = watchedHandlers_[woke - WAIT_OBJECT_0];
            if (onSignal)
                onSignal();
            continue;
        }
        if (woke == WAIT_FAILED)
            break;
        ProcessMessages();
    }
    terminated_ = true;
}

void TApplication::Watch(HANDLE handle, std::function<void()> onSignal) {
    Unwatch(handle);
    if (!handle || watchedHandles_.size() >= MAXIMUM_WAIT_OBJECTS - 1)
        return;
    watchedHandles_.push_back(handle);
    watchedHandlers_.push_back(std::move(onSignal));
}

void TApplication::Unwatch(HANDLE handle) {
    const auto at = std::ranges::find(watchedHandles_, handle);
    if (at == watchedHandles_.end())
        return;
    watchedHandlers_.erase(watchedHandlers_.begin() + (at - watchedHandles_.begin()));
    watchedHandles_.erase(at);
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

void TApplication::Terminate() { PostQuitMessage(0); }

void TApplication::HandleException(std::exception_ptr error) {
    std::wstring text = UnknownErrorText;
    try {
        std::rethrow_exception(std::move(error));
    } catch (const Abort&) {
        return;
    } catch (const std::exception& e) {
        text = Widen(e.what());
    } catch (...) {
    }
    MessageBoxW(Handle(), text.c_str(), Title().c_str(), MB_OK | MB_ICONERROR);
}

void TApplication::EndSession() { System::Halt(System::ExitCode()); }

} // namespace Tarn::Ui
