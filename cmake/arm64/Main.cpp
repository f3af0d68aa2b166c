// The ANSI console entry, forwarding to the program's wide one with the wide arguments.
#include <windows.h>

#include <shellapi.h>

extern "C" int wmain(int count, wchar_t** arguments);

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) {
        return 1;
    }
    const int code = wmain(count, arguments);
    LocalFree(arguments);
    return code;
}
