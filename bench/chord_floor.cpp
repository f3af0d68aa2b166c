// The floor of the "chord to click" and "chord to summon" figures: the least program that
// does the chord's visible job. Its low-level keyboard hook takes S with a Windows key
// held and, inside the hook, finds the palette's window and posts it the click pair
// itself, or with --summon sets today's palette's show event itself.
#include "HiddenWindow.h"

#include <cwchar>

namespace {

bool Held(int vk) {
    return GetAsyncKeyState(vk) < 0;
}

bool Summon = false;
constexpr wchar_t ShowEvent[] = L"Local\\PowerToysCmdPal-ShowEvent-62336fcd-8611-4023-9b30-091a6af4cc5a";

LRESULT CALLBACK Chord(int code, WPARAM wParam, LPARAM lParam) {
    const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    if (code == HC_ACTION && (wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN) && event->vkCode == 'S' &&
        (Held(VK_LWIN) || Held(VK_RWIN))) {
        if (Summon) {
            if (HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, ShowEvent)) {
                SetEvent(event);
                CloseHandle(event);
            }
        } else if (HWND palette = FindWindowW(nullptr, L"Command Palette")) {
            PostMessageW(palette, WM_USER + 1, 0, WM_LBUTTONDOWN);
            PostMessageW(palette, WM_USER + 1, 0, WM_LBUTTONUP);
        }
        return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int) {
    Summon = arguments && std::wcsstr(arguments, L"--summon");
    if (!Bench::CreateHiddenWindow(instance, L"VantleChordFloor", L"Vantle Chord Floor"))
        return 1;
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, Chord, instance, 0);
    if (!hook)
        return 1;
    Bench::RunMessageLoop();
    UnhookWindowsHookEx(hook);
    return 0;
}
