#pragma once
// The shortcut that brings up the palette as a value: exactly which modifiers are held and
// which key. It is read once where it comes in (the command line, the registry, the menu)
// and carried as this value from there; reading and printing are Shortcut.h's, what Vantle
// refuses is RefusedShortcuts.h's.
#include <cstdint>

namespace MainUI {

namespace Modifier {
inline constexpr std::uint8_t Win = 1;
inline constexpr std::uint8_t Ctrl = 2;
inline constexpr std::uint8_t Alt = 4;
inline constexpr std::uint8_t Shift = 8;
} // namespace Modifier

struct Shortcut {
    std::uint8_t modifiers = Modifier::Win; // the Modifier bits, exactly these held
    std::uint32_t key = 0x53;               // the virtual-key code: S; none for the Windows key alone

    // The Windows key pressed and released with no other key between: it fires on the
    // release, so its press reaches the system as always.
    bool IsWindowsKeyAlone() const { return key == 0; }

    // Whether releasing a modifier of the shortcut after it fired needs the mask key: a
    // lone Windows release opens Start, a lone Alt release the menu bar.
    bool MasksRelease() const { return (modifiers & (Modifier::Win | Modifier::Alt)) != 0; }

    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

inline constexpr Shortcut DefaultShortcut{};
inline constexpr Shortcut WindowsKeyAlone{.modifiers = Modifier::Win, .key = 0};
// What the Copilot key sends: Windows, Shift, and F23, which no keyboard has otherwise.
inline constexpr Shortcut CopilotKey{.modifiers = Modifier::Win | Modifier::Shift, .key = 0x86};

} // namespace MainUI
