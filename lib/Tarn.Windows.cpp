#include "Tarn.Windows.h"

#include <exception>

namespace Tarn::Windows {
namespace {

struct Enumeration {
    TWindowEnumProc callback;
    std::exception_ptr error;
};

BOOL CALLBACK EnumerateProc(HWND window, LPARAM context) {
    auto& enumeration = *reinterpret_cast<Enumeration*>(context);
    bool continueEnumeration = true;
    try {
        (*enumeration.callback)(window, continueEnumeration);
    } catch (...) {
        // Nothing may unwind through the system's callback.
        enumeration.error = std::current_exception();
        return FALSE;
    }
    return continueEnumeration ? static_cast<BOOL>(-1) : FALSE;
}

} // namespace

void EnumerateWindows(TWindowEnumProc callback) {
    Enumeration enumeration{std::move(callback), nullptr};
    EnumWindows(&EnumerateProc, reinterpret_cast<LPARAM>(&enumeration));
    if (enumeration.error)
        std::rethrow_exception(enumeration.error);
}

std::wstring GetWindowTitle(HWND window) {
    wchar_t buffer[WindowTitleBuffer]{};
    // The title as the system keeps it: GetWindowTextW would send WM_GETTEXT to a window of
    // this process's other threads, and wait for it.
    InternalGetWindowText(window, buffer, WindowTitleBuffer);
    buffer[WindowTitleBuffer - 1] = L'\0';
    return buffer;
}

} // namespace Tarn::Windows
