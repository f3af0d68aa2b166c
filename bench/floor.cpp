// The least program that does Vantle's visible job: one hidden top-level window, one
// tray icon and a message loop. The benchmarks measure Vantle against it; keep nothing
// here that a tray program does not need.
#include "HiddenWindow.h"

#include <shellapi.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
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
