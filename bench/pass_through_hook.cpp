// A reference for the typing figure, not a floor: a hidden window and a low-level
// keyboard hook that passes every event on unexamined. It shows what any such hook
// costs on the platform it runs on, apart from what Vantle decides inside its own.
#include "HiddenWindow.h"

namespace {

LRESULT CALLBACK PassOn(int code, WPARAM wParam, LPARAM lParam) {
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    if (!Bench::CreateHiddenWindow(instance, L"VantlePassThroughHook", L"Vantle Pass-Through Hook"))
        return 1;
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, PassOn, instance, 0);
    if (!hook)
        return 1;
    Bench::RunMessageLoop();
    UnhookWindowsHookEx(hook);
    return 0;
}
