#include "Tarn.Ui.PostedCall.h"

namespace Tarn::Ui {
namespace {

constexpr UINT CallMessage = WM_APP + 1;

} // namespace

PostedCall::PostedCall() {
    CreateHandle({.className = L"TarnPostedCallWindow", .parent = HWND_MESSAGE});
}

bool PostedCall::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return true;
    if (!enabled) {
        enabled_ = false; // the message still on its way finds it disarmed
        return true;
    }
    enabled_ = Handle() && PostMessageW(Handle(), CallMessage, 0, 0);
    return enabled_;
}

LRESULT PostedCall::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CallMessage) {
        // Only this program's own post arms it; a message sent from outside does nothing.
        if (enabled_ && !InSendMessage() && OnTimer)
            OnTimer(*this);
        return 0;
    }
    return Window::HandleMessage(message, wParam, lParam);
}

} // namespace Tarn::Ui
