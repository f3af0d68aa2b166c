#pragma once
// Small helpers over top-level windows.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace Tarn::Windows {

// The enumeration itself: visit is called with context for each window.
using WindowVisitCall = void (*)(void* context, HWND window, bool& continueEnumeration);
void EnumerateWindows(WindowVisitCall visit, void* context);

// Every top-level window, hidden ones included, in the order the system reports them;
// visit(HWND window, bool& continueEnumeration) sets continueEnumeration to false to stop.
// The callable is the caller's own, borrowed for the call: never copied, nothing
// allocated. An exception from it stops the enumeration and is rethrown afterwards.
template <typename Visit> void EnumerateWindows(Visit&& visit) {
    using Callable = std::remove_reference_t<Visit>;
    EnumerateWindows(
        [](void* context, HWND window, bool& continueEnumeration) {
            (*static_cast<Callable*>(context))(window, continueEnumeration);
        },
        const_cast<void*>(static_cast<const void*>(std::addressof(visit))));
}

inline constexpr int WindowTitleBuffer = 256;

// The window's title, at most WindowTitleBuffer - 1 characters; empty when it has none.
// Never sends the window a message.
std::wstring GetWindowTitle(HWND window);

// Whether the desktop's compositor keeps window out of sight while it stays visible (as
// a program hides itself by cloaking); nothing where the compositor cannot say, as under
// Wine. Asks the compositor only, never the window.
std::optional<bool> IsCloaked(HWND window);

// Whether window can be seen: visible, not minimised, not cloaked, and on a monitor. A
// window the compositor cannot say about counts as not cloaked.
bool InSight(HWND window);

// The id of the process that owns window; 0 when it is gone.
DWORD ProcessOfWindow(HWND window);

} // namespace Tarn::Windows
