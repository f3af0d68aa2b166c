#pragma once
// A timer component with a hidden window of its own, so its owner needs no timer plumbing.
#include "Tarn.Ui.Window.h"

#include <functional>

namespace Tarn::Ui {

class Timer : public Window {
public:
    explicit Timer(UINT intervalMilliseconds);
    ~Timer() override;

    bool Enabled() const { return enabled_; }
    // Returns false when the system refused the timer; it then stays disabled.
    bool SetEnabled(bool enabled);

    std::function<void(Timer& sender)> OnTimer;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    UINT interval_;
    bool enabled_ = false;
};

} // namespace Tarn::Ui
