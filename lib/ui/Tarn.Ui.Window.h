#pragma once
// The base of the program's windows: registers the class, binds the object to its window
// from the first message on, and never lets an exception cross the window procedure.
#include <windows.h>

#include <exception>

namespace Tarn::Ui {

// Where an error that escaped a window's handler goes: the application names its own
// handling at start, so a window needs no knowledge of the application. Until then such an
// error is dropped.
using ErrorHandler = void (*)(std::exception_ptr);
void SetErrorHandler(ErrorHandler handler) noexcept;

struct WindowSpec {
    const wchar_t* className;
    const wchar_t* caption = L"";
    DWORD style = WS_POPUP;
    DWORD exStyle = 0;
    RECT bounds{};
    HWND parent = nullptr;
    HBRUSH background = nullptr;
};

class Window {
public:
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();

    HWND Handle() const noexcept { return handle_; }

protected:
    Window() = default;
    void CreateHandle(const WindowSpec& spec);
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND handle_ = nullptr;
};

} // namespace Tarn::Ui
