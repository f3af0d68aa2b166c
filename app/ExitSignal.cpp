#include "ExitSignal.h"

#include "Tarn.Windows.KernelObjects.h"

namespace ExitSignal {
namespace {

using Tarn::Windows::KernelObjects::KernelHandle;

// The main thread's.
KernelHandle Event;
HANDLE Wait = nullptr;

void CALLBACK Signalled(void* window, BOOLEAN) { PostMessageW(static_cast<HWND>(window), WM_CLOSE, 0, 0); }

} // namespace

std::wstring NameFor(DWORD processId) { return L"Global\\Vantle.Exit." + std::to_wstring(processId); }

void Listen(HWND window) {
    Tarn::Windows::KernelObjects::AdministratorsOnly security;
    HANDLE created = CreateEventW(security.get(), TRUE, FALSE, NameFor(GetCurrentProcessId()).c_str());
    const bool found = created && GetLastError() == ERROR_ALREADY_EXISTS;
    KernelHandle event(created);
    // An event of that name made by another program first is not listened to: it could
    // end Vantle at will. The window message still ends it within the session.
    if (!event || (found && !Tarn::Windows::KernelObjects::HasTrustedOwner(event.get())))
        return;
    if (!RegisterWaitForSingleObject(&Wait, event.get(), &Signalled, window, INFINITE,
                                     WT_EXECUTEONLYONCE | WT_EXECUTEINWAITTHREAD))
        return;
    Event = std::move(event);
}

void StopListening() {
    if (Wait)
        UnregisterWaitEx(Wait, INVALID_HANDLE_VALUE); // the callback only posts: this returns at once
    Wait = nullptr;
    Event.reset();
}

bool Signal(DWORD processId) {
    const KernelHandle event(OpenEventW(EVENT_MODIFY_STATE | READ_CONTROL, FALSE, NameFor(processId).c_str()));
    if (!event || !Tarn::Windows::KernelObjects::HasTrustedOwner(event.get()))
        return false;
    return SetEvent(event.get()) != FALSE;
}

} // namespace ExitSignal
