#pragma once
// Small helpers over top-level windows.
#include <windows.h>

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace Tarn::Windows {

// What is called for each window, (HWND window, bool& continueEnumeration): set
// continueEnumeration to false to stop. Borrowed, never copied or allocated: the
// callable is the caller's, and a lambda written in the call lives until the call
// returns, so it and what it captures outlive the whole enumeration. It cannot be copied
// or moved, so nothing keeps it past that call; write the lambda in the call, never in a
// WindowVisit of one's own, which would outlive it.
class WindowVisit {
public:
    template <typename Visit>
    requires(!std::same_as<std::remove_cvref_t<Visit>, WindowVisit> &&
             std::invocable<std::remove_reference_t<Visit>&, HWND, bool&>)
        // NOLINTNEXTLINE(bugprone-forwarding-reference-overload): the constraint leaves WindowVisit out
        WindowVisit(Visit&& visit)
    noexcept
        : visit_(const_cast<void*>(static_cast<const void*>(std::addressof(visit)))),
          call_([](void* visit, HWND window, bool& continueEnumeration) {
              (*static_cast<std::remove_reference_t<Visit>*>(visit))(window, continueEnumeration);
          }) {}
    WindowVisit(const WindowVisit&) = delete;
    WindowVisit& operator=(const WindowVisit&) = delete;

    void operator()(HWND window, bool& continueEnumeration) const {
        call_(visit_, window, continueEnumeration);
    }

private:
    void* visit_;
    void (*call_)(void* visit, HWND window, bool& continueEnumeration);
};

// Every top-level window, hidden ones included, in the order the system reports them.
// An exception from the callable stops the enumeration and is rethrown afterwards.
void EnumerateWindows(const WindowVisit& visit);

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
