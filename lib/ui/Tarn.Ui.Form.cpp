#include "Tarn.Ui.Form.h"

#include "Tarn.Ui.Application.h"

namespace Tarn::Ui {
namespace {

constexpr DWORD FormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// A tool window never gets a taskbar button, whatever shows it.
constexpr DWORD FormExStyle = WS_EX_TOOLWINDOW;

RECT OuterBounds(const FormSpec& spec) {
    RECT bounds{spec.position.x, spec.position.y, spec.position.x + spec.clientSize.cx,
                spec.position.y + spec.clientSize.cy};
    AdjustWindowRectEx(&bounds, FormStyle, FALSE, FormExStyle);
    OffsetRect(&bounds, spec.position.x - bounds.left, spec.position.y - bounds.top);
    return bounds;
}

} // namespace

Form::Form(const FormSpec& spec) {
    CreateHandle({.className = spec.className,
                  .caption = spec.caption,
                  .style = FormStyle,
                  .exStyle = FormExStyle,
                  .bounds = OuterBounds(spec),
                  .background = GetSysColorBrush(COLOR_BTNFACE)});
}

bool Form::IsMainForm() const {
    return Application.MainForm() == this;
}

LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        // Closing the main form ends the application; the window itself stays as it is.
        if (IsMainForm())
            Application.Terminate();
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        if (wParam && IsMainForm())
            Application.EndSession();
        return 0;
    default:
        return Window::HandleMessage(message, wParam, lParam);
    }
}

} // namespace Tarn::Ui
