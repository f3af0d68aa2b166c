#include "ExitSignal.h"

#include "Tarn.Text.h"
#include "Tarn.Ui.Application.h"
#include "Tarn.Windows.KernelObjects.h"

namespace ExitSignal {
namespace {

using Tarn::Windows::KernelObjects::KernelHandle;

// The main thread's; the application watches it, also while a menu or message box is open.
KernelHandle Event;

} // namespace

std::wstring NameFor(DWORD processId) {
    return L"Global\\Vantle.Exit." + Tarn::Text::Decimal(processId);
}

void Listen(HWND window) {
    Tarn::Windows::KernelObjects::AdministratorsOnly security;
    HANDLE created = CreateEventW(security.get(), TRUE, FALSE, NameFor(GetCurrentProcessId()).c_str());
    const bool found = created && GetLastError() == ERROR_ALREADY_EXISTS;
    KernelHandle event(created);
    // An event of that name made by another program first is not listened to: it could
    // end Vantle at will. The window message still ends it within the session.
    if (!event || (found && !Tarn::Windows::KernelObjects::HasTrustedOwner(event.get())))
        return;
    Event = std::move(event);
    Tarn::Ui::Application.Watch(Event.get(), [window] {
        Tarn::Ui::Application.Unwatch(Event.get()); // once is enough: it stays set
        PostMessageW(window, WM_CLOSE, 0, 0);
    });
}

void StopListening() {
    Tarn::Ui::Application.Unwatch(Event.get());
    Event.reset();
}

bool Signal(DWORD processId) {
    const KernelHandle event(
        OpenEventW(EVENT_MODIFY_STATE | READ_CONTROL, FALSE, NameFor(processId).c_str()));
    if (!event || !Tarn::Windows::KernelObjects::HasTrustedOwner(event.get()))
        return false;
    return SetEvent(event.get()) != FALSE;
}

} // namespace ExitSignal
