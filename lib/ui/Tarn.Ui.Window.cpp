#include "Tarn.Ui.Window.h"

#include "Tarn.Faults.h"

#include <exception>

namespace Tarn::Ui {
namespace {

ErrorHandler HandlerOfErrors = nullptr;

void RegisterWindowClass(const WindowSpec& spec, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (GetClassInfoExW(instance, spec.className, &windowClass))
        return;
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = spec.background;
    windowClass.lpszClassName = spec.className;
    RegisterClassExW(&windowClass);
}

} // namespace

void SetErrorHandler(ErrorHandler handler) noexcept {
    HandlerOfErrors = handler;
}

Window::~Window() {
    if (handle_)
        DestroyWindow(handle_);
}

void Window::CreateHandle(const WindowSpec& spec) {
    RegisterWindowClass(spec, &Window::WindowProc);
    const RECT& r = spec.bounds;
    HWND created = CreateWindowExW(spec.exStyle, spec.className, spec.caption, spec.style, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, spec.parent, nullptr,
                                   GetModuleHandleW(nullptr), this);
    if (!created)
        throw CallFailed("CreateWindowEx", GetLastError());
}

LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(handle_, message, wParam, lParam);
}

LRESULT CALLBACK Window::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* self = nullptr;
    if (message == WM_NCCREATE) {
        // Bound here rather than after CreateWindowEx returns, so no early message is lost.
        self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->handle_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    }
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->handle_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    try {
        return self->HandleMessage(message, wParam, lParam);
    } catch (...) {
        if (HandlerOfErrors)
            HandlerOfErrors(std::current_exception());
        return 0;
    }
}

} // namespace Tarn::Ui
