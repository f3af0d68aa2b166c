#include "Tarn.Windows.h"

#include "Tarn.Handles.h"

#include <dwmapi.h>

#include <exception>

namespace Tarn::Windows {
namespace {

// On the caller's stack for the one enumeration; its address is the callback's LPARAM.
struct Enumeration {
    WindowVisitCall visit;
    void* context;
    std::exception_ptr error;
};

BOOL CALLBACK EnumerateProc(HWND window, LPARAM context) {
    auto& enumeration = *reinterpret_cast<Enumeration*>(context);
    bool continueEnumeration = true;
    try {
        enumeration.visit(enumeration.context, window, continueEnumeration);
    } catch (...) {
        // Nothing may unwind through the system's callback.
        enumeration.error = std::current_exception();
        return FALSE;
    }
    return continueEnumeration ? static_cast<BOOL>(-1) : FALSE;
}

using DwmGetWindowAttributeFunction = HRESULT(WINAPI*)(HWND window, DWORD attribute, void* value, DWORD size);

// The compositor's library, from the system's folder only, for the program's lifetime:
// it is no KnownDLL, so an import would have the loader look beside the program first.
DwmGetWindowAttributeFunction CompositorQuery() {
    static const DwmGetWindowAttributeFunction query = [] {
        HMODULE library = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return library ? reinterpret_cast<DwmGetWindowAttributeFunction>(
                             reinterpret_cast<void*>(GetProcAddress(library, "DwmGetWindowAttribute")))
                       : nullptr;
    }();
    return query;
}

} // namespace

std::optional<bool> IsCloaked(HWND window) {
    const DwmGetWindowAttributeFunction query = CompositorQuery();
    DWORD cloaked = 0;
    if (!query || FAILED(query(window, DWMWA_CLOAKED, &cloaked, sizeof cloaked)))
        return std::nullopt;
    return cloaked != 0;
}

bool InSight(HWND window) {
    return IsWindowVisible(window) && !IsIconic(window) && !IsCloaked(window).value_or(false) &&
           MonitorFromWindow(window, MONITOR_DEFAULTTONULL) != nullptr;
}

DWORD ProcessOfWindow(HWND window) {
    DWORD process = 0;
    return GetWindowThreadProcessId(window, &process) ? process : 0;
}

void EnumerateWindows(WindowVisitCall visit, void* context) {
    Enumeration enumeration{visit, context, nullptr};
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
