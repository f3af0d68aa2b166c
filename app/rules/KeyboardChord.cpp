#include "KeyboardChord.h"

namespace MainUI {
namespace {

bool IsWindowsKey(std::uint32_t vk) {
    return vk == Keys::LeftWin || vk == Keys::RightWin;
}

// A modifier of the shortcut whose lone release the system would act on. The right Alt
// that comes with AltGr's own left Ctrl is AltGr, which no shortcut has: its key-down is
// never swallowed.
bool IsMaskedModifier(std::uint32_t vk, const Shortcut& shortcut, ChordState state) {
    if ((shortcut.modifiers & Modifier::Win) && IsWindowsKey(vk))
        return true;
    return (shortcut.modifiers & Modifier::Alt) &&
           (vk == Keys::LeftAlt || vk == Keys::Alt || (vk == Keys::RightAlt && !state.altGrControl));
}

// Whether exactly the shortcut's modifiers are held, asked in the order Ctrl, Alt, Shift,
// left Windows, right Windows, stopping at the first answer that rules it out; at most
// five questions. AltGr, which the system reports as a left Ctrl of its own with right
// Alt, counts as neither Ctrl nor Alt, whatever the shortcut, so that AltGr with a key
// types its character; a Ctrl or Alt the user holds beside it still counts.
bool ExactlyItsModifiersHeld(const Shortcut& shortcut, ChordState& state, KeyHeldQuery isHeld) {
    const auto wants = [&shortcut](std::uint8_t bit) { return (shortcut.modifiers & bit) != 0; };
    bool control = false;
    if (state.altGrControl && !state.leftControl) {
        control = isHeld(Keys::RightControl); // the left Ctrl held is AltGr's
    } else {
        control = isHeld(Keys::Control);
        // No left Ctrl is down, whatever the hook saw: a release it missed (behind the
        // secure desktop, say) leaves nothing held for good. The system also counts the
        // real left Ctrl as up once AltGr's own is released over it, and so does this.
        if (!control)
            state.altGrControl = state.leftControl = false;
    }
    if (control != wants(Modifier::Ctrl))
        return false;
    // With AltGr's left Ctrl down, the right Alt is AltGr's: only the left Alt counts.
    const bool alt = state.altGrControl ? isHeld(Keys::LeftAlt) : isHeld(Keys::Alt);
    return alt == wants(Modifier::Alt) && isHeld(Keys::Shift) == wants(Modifier::Shift) &&
           (isHeld(Keys::LeftWin) || isHeld(Keys::RightWin)) == wants(Modifier::Win);
}

HookDecision PassOn(ChordState state) {
    return {.state = state};
}

HookDecision Swallow(ChordState state) {
    return {.state = state, .callNextHook = false, .result = 1};
}

// The shortcut's key-down, the one event that asks questions. Kept out of the decision
// so that the registers its questions need are not saved and restored for every other key.
[[gnu::noinline]] HookDecision OnShortcutKeyDown(ChordState state, bool canRequest, KeyHeldQuery isHeld,
                                                 const Shortcut& shortcut, LeftAloneQuery leftAlone) {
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
    state.keyPassed = true;
    return PassOn(state);
}

// The Windows key alone: its press and every other key go on untouched; only the release
// of a press with no other key between fires, and is masked so that Start does not open.
HookDecision OnEventForWindowsKeyAlone(const HookEvent& event, ChordState state, bool canRequest,
                                       bool keyDown, bool keyUp, LeftAloneQuery leftAlone) {
    const std::uint32_t vk = event.vkCode;
    if (!IsWindowsKey(vk)) {
        if (keyDown && state.windowsPress != 0)
            state.otherKeySincePress = true;
        return PassOn(state);
    }
    if (keyDown) {
        if (state.windowsPress == 0) {
            state = {.windowsPress = vk, .otherKeySincePress = false, .windowsPressTime = event.time};
        } else if (state.windowsPress != vk) {
            state.otherKeySincePress = true; // the other Windows key
        } else {
            // A repeat of the held key, or a press whose release never came.
            if (event.time - state.windowsPressTime > RepeatGapMilliseconds)
                state.otherKeySincePress = true;
            state.windowsPressTime = event.time;
        }
        return PassOn(state);
    }
    if (!keyUp)
        return PassOn(state);
    const bool lone = state.windowsPress == vk && !state.otherKeySincePress;
    state.windowsPress = 0;
    state.otherKeySincePress = false;
    state.windowsPressTime = 0;
    if (!lone || (leftAlone && leftAlone()))
        return PassOn(state);
    return {.state = state, .sendRequest = canRequest, .injectMaskTap = true};
}

} // namespace

ChordState AfterPressEndedElsewhere(ChordState state) {
    if (state.windowsPress != 0)
        state.otherKeySincePress = true;
    return state;
}

HookDecision DecideKeyEvent(const HookEvent& event, ChordState state, bool canRequest, KeyHeldQuery isHeld,
                            const Shortcut& shortcut, LeftAloneQuery leftAlone) {
    if (event.code != Keys::HcAction)
        return PassOn(state);

    const bool keyDown = event.message == Keys::KeyDownMessage || event.message == Keys::SysKeyDownMessage;
    const bool keyUp = event.message == Keys::KeyUpMessage || event.message == Keys::SysKeyUpMessage;
    const std::uint32_t vk = event.vkCode;

    if (shortcut.IsWindowsKeyAlone())
        return OnEventForWindowsKeyAlone(event, state, canRequest, keyDown, keyUp, leftAlone);

    if (vk == Keys::LeftControl) {
        // AltGr's left Ctrl and the one the user pressed go down and up each on its own.
        if (keyDown || keyUp)
            (event.scanCode == Keys::AltGrControlScanCode ? state.altGrControl : state.leftControl) = keyDown;
        return PassOn(state); // never the shortcut's key, nor one it masks
    }

    if (vk == shortcut.key && keyDown)
        return OnShortcutKeyDown(state, canRequest, isHeld, shortcut, leftAlone);
    if (vk == shortcut.key && keyUp) {
        // Swallowed from its first key-down: the system never saw this key go down.
        const bool pressSwallowed = state.chordActive && state.sHeld && !state.keyPassed;
        state.chordActive = state.sHeld = state.keyPassed = false;
        // The Copilot key's F23 is the system's own sign to open Copilot: its release goes
        // where its press went. The mask tap stands for it, so that the Windows key's
        // release, still to come, is not read as a lone press either.
        if (pressSwallowed && shortcut.key == CopilotKey.key) {
            HookDecision swallowed = Swallow(state);
            swallowed.injectMaskTap = (shortcut.modifiers & Modifier::Win) != 0;
            return swallowed;
        }
        return PassOn(state);
    }

    if (!state.chordActive || !IsMaskedModifier(vk, shortcut, state))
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
