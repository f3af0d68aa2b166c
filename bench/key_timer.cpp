// Times the keys around a chord for the "key after the chord" figure: a hidden window and
// a low-level keyboard hook that logs every key it is called for, down and up, on the
// performance counter, and passes each on. Started after Vantle, its hook comes first in
// the chain, so it sees the chord's key-down before Vantle's hook holds it, and the next
// key only once Vantle's hook has returned.
//   VantleKeyTimer.exe LOGFILE [--hook]
// (--hook is the harness's sign that it holds a hook and is ended through its window.)
#include "../tests/fixtures/FixtureLog.h"
#include "HiddenWindow.h"

namespace {

FixtureLog* Log = nullptr;

LRESULT CALLBACK Timed(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const bool down = wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN;
        Log->Line("key %s %lu", down ? "down" : "up",
                  reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam)->vkCode);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** args = FixtureArguments(count);
    if (count < 2)
        return 2;
    FixtureLog log(args[1], true);
    Log = &log;
    HWND window = Bench::CreateHiddenWindow(instance, L"VantleKeyTimer", L"Vantle Key Timer");
    if (!window)
        return 1;
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, Timed, instance, 0);
    if (!hook)
        return 1;
    log.Line("ready %llu", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
    Bench::RunMessageLoop();
    UnhookWindowsHookEx(hook);
    return 0;
}
