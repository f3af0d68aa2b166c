#pragma once
// A top-level form. As the application's main form it also stands for the application's
// own window: a close request ends the message loop and the end of the session ends the
// program.
#include "Tarn.Ui.Window.h"

namespace Tarn::Ui {

struct FormSpec {
    const wchar_t* className;
    const wchar_t* caption;
    POINT position{};
    SIZE clientSize{};
};

class Form : public Window {
public:
    explicit Form(const FormSpec& spec);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool IsMainForm() const;
};

} // namespace Tarn::Ui
