#pragma once
// Small helpers over top-level windows.
#include <windows.h>

#include <functional>
#include <memory>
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

} // namespace Tarn::Windows
