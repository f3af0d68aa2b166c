#pragma once
// Small helpers over top-level windows.
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Tarn::Windows {

// Called for each window; set continueEnumeration to false to stop. Shared so that the
// callable and what it captures live for the whole enumeration.
using TWindowEnumProc = std::shared_ptr<const std::function<void(HWND window, bool& continueEnumeration)>>;

// Every top-level window, hidden ones included, in the order the system reports them.
// An exception from the callable stops the enumeration and is rethrown afterwards.
void EnumerateWindows(TWindowEnumProc callback);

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
