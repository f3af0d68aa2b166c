#include "KeyboardChord.h"

namespace MainUI {
namespace {

bool IsWindowsKey(std::uint32_t vk) { return vk == Keys::LeftWin || vk == Keys::RightWin; }

bool IsAltKey(std::uint32_t vk) { return vk == Keys::LeftAlt || vk == Keys::RightAlt || vk == Keys::Alt; }

// A modifier of the shortcut whose lone release the system would act on.
bool IsMaskedModifier(std::uint32_t vk, const Shortcut& shortcut) {
    return ((shortcut.modifiers & Modifier::Win) && IsWindowsKey(vk)) ||
           ((shortcut.modifiers & Modifier::Alt) && IsAltKey(vk));
}

// Whether a Ctrl key the user pressed is held: the one AltGr adds does not count, so that
// AltGr with a key types its character whatever the shortcut.
bool ControlHeld(ChordState state, KeyHeldQuery isHeld) {
    return isHeld(Keys::Control) && (!state.altGrControl || state.leftControl || isHeld(Keys::RightControl));
}

// Whether exactly the shortcut's modifiers are held, asked in the order Ctrl, Alt, Shift,
// left Windows, right Windows, stopping at the first answer that rules it out.
bool ExactlyItsModifiersHeld(const Shortcut& shortcut, ChordState state, KeyHeldQuery isHeld) {
    const auto wants = [&shortcut](std::uint8_t bit) { return (shortcut.modifiers & bit) != 0; };
    return ControlHeld(state, isHeld) == wants(Modifier::Ctrl) && isHeld(Keys::Alt) == wants(Modifier::Alt) &&
           isHeld(Keys::Shift) == wants(Modifier::Shift) &&
           (isHeld(Keys::LeftWin) || isHeld(Keys::RightWin)) == wants(Modifier::Win);
}

HookDecision PassOn(ChordState state) { return {.state = state}; }

HookDecision Swallow(ChordState state) { return {.state = state, .callNextHook = false, .result = 1}; }

} // namespace

HookDecision DecideKeyEvent(const HookEvent& event, ChordState state, bool canRequest, KeyHeldQuery isHeld,
                            const Shortcut& shortcut, LeftAloneQuery leftAlone) {
    if (event.code != Keys::HcAction)
        return PassOn(state);

    const bool keyDown = event.message == Keys::KeyDownMessage || event.message == Keys::SysKeyDownMessage;
    const bool keyUp = event.message == Keys::KeyUpMessage || event.message == Keys::SysKeyUpMessage;
    const std::uint32_t vk = event.vkCode;

    if (vk == Keys::LeftControl) {
        if (keyDown)
            (event.scanCode == Keys::AltGrControlScanCode ? state.altGrControl : state.leftControl) = true;
        else if (keyUp) // either release ends both: none is left held for good
            state.altGrControl = state.leftControl = false;
        return PassOn(state); // never the shortcut's key, nor one it masks
    }

    if (vk == shortcut.key && keyDown) {
        // A held chord repeats its key: one press, one activation.
        if (state.chordActive && state.sHeld)
            return Swallow(state);
        state.sHeld = true;
        // The order of the questions keeps every other key free of key-state queries.
        // The program in front is asked about last, and only for the shortcut itself.
        if (ExactlyItsModifiersHeld(shortcut, state, isHeld) && !(leftAlone && leftAlone())) {
            state.chordActive = true;
            HookDecision fired = Swallow(state);
            fired.sendRequest = canRequest;
            return fired;
        }
        return PassOn(state);
    }
    if (vk == shortcut.key && keyUp) {
        state.chordActive = state.sHeld = false;
        return PassOn(state);
    }

    if (!state.chordActive || !IsMaskedModifier(vk, shortcut))
        return PassOn(state);

    if (keyDown) {
        // A chord whose key release was never seen must not keep the modifier dead.
        if (!state.sHeld) {
            state.chordActive = false;
            return PassOn(state);
        }
        return Swallow(state);
    }
    if (keyUp) {
        // The release goes on to every other hook too: a hook that saw the modifier go
        // down must see it come up, or it holds a stuck key.
        return {.state = state, .injectMaskTap = true};
    }
    return PassOn(state);
}

} // namespace MainUI
