#include "Tarn.Ui.Timer.h"

namespace Tarn::Ui {
namespace {

constexpr UINT_PTR TimerId = 1;

} // namespace

Timer::Timer(UINT intervalMilliseconds) : interval_(intervalMilliseconds) {
    CreateHandle({.className = L"TarnTimerWindow", .parent = HWND_MESSAGE});
}

Timer::~Timer() { SetEnabled(false); }

bool Timer::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return true;
    if (!enabled) {
        KillTimer(Handle(), TimerId);
        enabled_ = false;
        return true;
    }
    // Without its window a timer would fire into nothing; count that as refused too.
    enabled_ = Handle() && SetTimer(Handle(), TimerId, interval_, nullptr) != 0;
    return enabled_;
}

LRESULT Timer::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == TimerId) {
        if (enabled_ && OnTimer)
            OnTimer(*this);
        return 0;
    }
    return Window::HandleMessage(message, wParam, lParam);
}

} // namespace Tarn::Ui
