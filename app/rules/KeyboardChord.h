#pragma once
// The chord detector: a pure decision over one low-level keyboard event, for the shortcut
// in force (Windows+S unless the user chose another). The hook callback in MainUI only
// translates the platform's event into HookEvent and performs the returned HookDecision.
#include "Shortcut.h"

#include <cstdint>

namespace MainUI {

// The platform's values; KeyboardHook.cpp checks them against the Windows headers.
namespace Keys {
inline constexpr int HcAction = 0;
inline constexpr std::uintptr_t KeyDownMessage = 0x0100;
inline constexpr std::uintptr_t KeyUpMessage = 0x0101;
inline constexpr std::uintptr_t SysKeyDownMessage = 0x0104;
inline constexpr std::uintptr_t SysKeyUpMessage = 0x0105;
inline constexpr std::uint32_t S = 0x53;
inline constexpr std::uint32_t LeftWin = 0x5B;
inline constexpr std::uint32_t RightWin = 0x5C;
inline constexpr std::uint32_t Shift = 0x10;
inline constexpr std::uint32_t Control = 0x11;
inline constexpr std::uint32_t Alt = 0x12;
inline constexpr std::uint32_t LeftAlt = 0xA4; // what a low-level hook reports for Alt
inline constexpr std::uint32_t RightAlt = 0xA5;
inline constexpr std::uint32_t LeftControl = 0xA2; // and for Ctrl
inline constexpr std::uint32_t RightControl = 0xA3;
// On layouts with AltGr, the system reports AltGr as a left Ctrl it adds itself, with this
// scan code, and then right Alt. That Ctrl is no key the user pressed, and that right Alt
// is AltGr: neither counts as Ctrl or Alt for any shortcut.
inline constexpr std::uint32_t AltGrControlScanCode = 0x21D;
// Tapped ahead of the chord's Windows key-up so the system does not read the release as
// a lone Windows key press. The platform leaves this code unassigned, so no input method
// or application reacts to it, as they do to a Shift tap.
inline constexpr std::uint32_t Mask = 0xE8;
} // namespace Keys

struct HookEvent {
    int code;               // hook code
    std::uintptr_t message; // WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP
    std::uint32_t vkCode;
    std::uint32_t scanCode = 0;
    std::uint32_t time = 0; // the event's time stamp, in milliseconds
};

// What the hook remembers between events. The system's key state never sees a key-down
// the hook swallowed, so the hook tracks the shortcut's key itself.
struct ChordState {
    bool chordActive = false; // from the chord until its key's key-up
    bool sHeld = false; // the shortcut's key (S by default), from a key-down the hook saw until its key-up
    bool keyPassed = false; // a key-down of that press went on to the system
    // The left Ctrl keys down, as the hook saw them: the one AltGr adds, and the real one.
    // Each goes down and up on its own; both are dropped when the system says no left Ctrl
    // is down at the shortcut's key.
    bool altGrControl = false;
    bool leftControl = false;
    // For the Windows key alone: the Windows key whose press is under way (none: 0), whether
    // another key went down since, and the time of its last key-down.
    std::uint32_t windowsPress = 0;
    bool otherKeySincePress = false;
    std::uint32_t windowsPressTime = 0;

    friend bool operator==(const ChordState&, const ChordState&) = default;
};

struct HookDecision {
    ChordState state;           // the state after this event
    bool sendRequest = false;   // ask the main window for the palette
    bool injectMaskTap = false; // a mask key press and release before this event is handled as below
    bool callNextHook = true;   // pass the event to the next hook and return its result
    std::intptr_t result = 0;   // returned when the next hook is not called
};

// Asks whether a key is held (its asynchronous key state is negative).
using KeyHeldQuery = bool (*)(std::uint32_t vkCode);
// Asks whether the program in front is one the shortcut is left alone for.
using LeftAloneQuery = bool (*)();

// The longest a held key goes without repeating, with room to spare: the system's
// longest keyboard delay is one second. A Windows key-down later than this after the last
// one, with no release seen between, is a new press whose earlier release never came.
inline constexpr std::uint32_t RepeatGapMilliseconds = 1500;

// The Windows key press under way ended by the system some other way (another desktop
// took the keyboard, the session was locked, the hook was installed again): its release,
// if one comes, is no lone tap.
ChordState AfterPressEndedElsewhere(ChordState state);

// canRequest: a main window exists to receive the request. leftAlone, when given, is
// asked only once the shortcut's key goes down with exactly its modifiers held; when it
// says yes, the shortcut does not fire and every key goes on untouched. For the Windows
// key alone, it is asked at a lone release, which it then leaves untouched.
HookDecision DecideKeyEvent(const HookEvent& event, ChordState state, bool canRequest, KeyHeldQuery isHeld,
                            const Shortcut& shortcut = DefaultShortcut, LeftAloneQuery leftAlone = nullptr);

} // namespace MainUI
