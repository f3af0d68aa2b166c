#include "KeyboardChord.h"

namespace MainUI {
namespace {

bool IsWindowsKey(std::uint32_t vk) {
    return vk == Keys::LeftWin || vk == Keys::RightWin;
}

HookDecision PassOn(ChordState state) {
    return {.state = state};
}

HookDecision Swallow(ChordState state) {
    return {.state = state, .callNextHook = false, .result = 1};
}

} // namespace

HookDecision DecideKeyEvent(const HookEvent& event, ChordState state, bool canRequest, KeyHeldQuery isHeld) {
    if (event.code != Keys::HcAction)
        return PassOn(state);

    const bool keyDown = event.message == Keys::KeyDownMessage || event.message == Keys::SysKeyDownMessage;
    const bool keyUp = event.message == Keys::KeyUpMessage || event.message == Keys::SysKeyUpMessage;
    const std::uint32_t vk = event.vkCode;

    if (vk == Keys::S && keyDown) {
        // A held chord repeats its S: one press, one activation.
        if (state.chordActive && state.sHeld)
            return Swallow(state);
        state.sHeld = true;
        // The order of the questions keeps every other key free of key-state queries.
        if (!isHeld(Keys::Control) && !isHeld(Keys::Alt) && !isHeld(Keys::Shift) &&
            (isHeld(Keys::LeftWin) || isHeld(Keys::RightWin))) {
            HookDecision fired = Swallow({.chordActive = true, .sHeld = true});
            fired.sendRequest = canRequest;
            return fired;
        }
        return PassOn(state);
    }
    if (vk == Keys::S && keyUp)
        return PassOn({.chordActive = false, .sHeld = false});

    if (!state.chordActive)
        return PassOn(state);

    if (keyDown && IsWindowsKey(vk)) {
        // A chord whose S release was never seen must not keep the Windows key dead.
        if (!state.sHeld)
            return PassOn({.chordActive = false, .sHeld = false});
        return Swallow(state);
    }
    if (keyUp && IsWindowsKey(vk)) {
        // The release goes on to every other hook too: a hook that saw the Windows key go
        // down must see it come up, or it holds a stuck key.
        return {.state = state, .injectMaskTap = true};
    }
    return PassOn(state);
}

} // namespace MainUI
