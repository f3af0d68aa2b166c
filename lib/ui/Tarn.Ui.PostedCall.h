#pragma once
// A call deferred to the message loop: armed, it posts itself a message and runs once when
// the loop takes it. Arming it again while armed changes nothing, so a burst of requests
// makes one call; disarming it before then drops the call. It waits for no timer.
#include "Tarn.Ui.Window.h"

#include <functional>

namespace Tarn::Ui {

class PostedCall : public Window {
public:
    PostedCall();

    bool Enabled() const { return enabled_; }
    // Returns false when the message could not be posted; it then stays disarmed.
    bool SetEnabled(bool enabled);

    std::function<void(PostedCall& sender)> OnTimer;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool enabled_ = false;
};

} // namespace Tarn::Ui
