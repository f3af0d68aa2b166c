#include "KeyboardChord.h"

namespace MainUI {
namespace {

bool IsWindowsKey(std::uint32_t vk) { return vk == Keys::LeftWin || vk == Keys::RightWin; }

HookDecision PassOn(bool chordActive) { return {.chordActive = chordActive}; }

HookDecision Swallow(bool chordActive) {
    return {.chordActive = chordActive, .callNextHook = false, .result = 1};
}

} // namespace

HookDecision DecideKeyEvent(const HookEvent& event, bool chordActive, bool canRequest, KeyHeldQuery isHeld) {
    if (event.code != Keys::HcAction)
        return PassOn(chordActive);

    const bool keyDown = event.message == Keys::KeyDownMessage || event.message == Keys::SysKeyDownMessage;
    const bool keyUp = event.message == Keys::KeyUpMessage || event.message == Keys::SysKeyUpMessage;
    const std::uint32_t vk = event.vkCode;

    // The order of the questions matters: it keeps ordinary keys free of key-state queries.
    if (keyDown && vk == Keys::S && !isHeld(Keys::Control) && !isHeld(Keys::Alt) && !isHeld(Keys::Shift) &&
        (isHeld(Keys::LeftWin) || isHeld(Keys::RightWin))) {
        HookDecision fired = Swallow(true);
        fired.sendRequest = canRequest;
        return fired;
    }

    if (!chordActive)
        return PassOn(false);

    if (keyDown && IsWindowsKey(vk)) {
        // A chord whose S release was never seen must not keep the Windows key dead.
        if (!isHeld(Keys::S))
            return PassOn(false);
        return Swallow(true);
    }
    if (keyUp && IsWindowsKey(vk)) {
        // The Shift tap keeps the system from reading the release as a lone Windows key press.
        return {.chordActive = true, .injectShiftTap = true, .callNextHook = false, .result = 0};
    }
    if (keyUp && vk == Keys::S)
        return PassOn(false);
    return PassOn(true);
}

} // namespace MainUI
