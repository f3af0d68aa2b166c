// Waits a bounded time for a message box of the given title, prints the texts of its
// controls, and presses its OK: the ARM64 checks' reader of Vantle's boxes under arm64
// Wine, where the x64 fixtures cannot run. Usage: box_text TITLE MILLISECONDS
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

BOOL CALLBACK AddText(HWND control, LPARAM texts) {
    wchar_t text[8192];
    const int length = GetWindowTextW(control, text, 8192);
    if (length > 0) {
        auto& all = *reinterpret_cast<std::wstring*>(texts);
        all.append(text, static_cast<size_t>(length));
        all.push_back(L'\n');
    }
    return TRUE;
}

} // namespace

int main(int count, char** arguments) {
    if (count != 3) {
        std::fputs("usage: box_text TITLE MILLISECONDS\n", stderr);
        return 2;
    }
    wchar_t title[256];
    if (MultiByteToWideChar(CP_UTF8, 0, arguments[1], -1, title, 256) == 0) {
        return 2;
    }
    const DWORD limit = static_cast<DWORD>(std::strtoul(arguments[2], nullptr, 10));
    const DWORD began = GetTickCount();
    HWND box = nullptr;
    while ((box = FindWindowW(L"#32770", title)) == nullptr) {
        if (GetTickCount() - began > limit) {
            std::fprintf(stderr, "box_text: no box titled %s within %lu ms\n", arguments[1], limit);
            return 1;
        }
        Sleep(100);
    }
    std::wstring texts;
    EnumChildWindows(box, AddText, reinterpret_cast<LPARAM>(&texts));
    const int size = WideCharToMultiByte(CP_UTF8, 0, texts.c_str(), static_cast<int>(texts.size()), nullptr,
                                         0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, texts.c_str(), static_cast<int>(texts.size()), out.data(), size, nullptr,
                        nullptr);
    std::fwrite(out.data(), 1, out.size(), stdout);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return 0;
}
