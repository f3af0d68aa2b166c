// The least program that does Vantle's visible job: one hidden top-level window, one
// tray icon and a message loop. The benchmarks measure Vantle against it; keep nothing
// here that a tray program does not need.
//   VantleFloor.exe [WAITING [ENDED]]
// With numbers, it also runs WAITING threads that only wait for messages and ENDED ones
// that end at once, each with a 64 KiB stack reservation, to show what the platform
// charges for a thread, and what it keeps of one that has ended.
#include "HiddenWindow.h"

#include <shellapi.h>

#include <cwchar>

namespace {

DWORD WINAPI WaitForMessages(void*) {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    }
    return 0;
}

DWORD WINAPI EndAtOnce(void*) {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE); // a message queue, as every thread of Vantle's has
    return 0;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    wchar_t* rest = nullptr;
    const long waiting = std::wcstol(commandLine, &rest, 10);
    const long ended = std::wcstol(rest, nullptr, 10);
    for (long i = 0; i < waiting + ended; ++i) {
        const bool ends = i >= waiting;
        HANDLE thread = CreateThread(nullptr, 64 * 1024, ends ? &EndAtOnce : &WaitForMessages, nullptr,
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
        if (thread && ends)
            WaitForSingleObject(thread, INFINITE);
        if (thread)
            CloseHandle(thread);
    }
    HWND window = Bench::CreateHiddenWindow(instance, L"VantleFloor", L"Vantle Floor");
    if (!window)
        return 1;
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = window;
    icon.uID = 1;
    icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    icon.uCallbackMessage = WM_USER + 1;
    icon.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    lstrcpynW(icon.szTip, L"Vantle Floor", ARRAYSIZE(icon.szTip));
    Shell_NotifyIconW(NIM_ADD, &icon);
    Bench::RunMessageLoop();
    Shell_NotifyIconW(NIM_DELETE, &icon);
    return 0;
}
