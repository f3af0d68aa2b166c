#pragma once
// The shortcut that brings up the palette: one or more modifiers and one key, written as
// "Win+S" or "Ctrl+Alt+K". Reading the written form into the value (ShortcutValue.h) and
// printing it back are pure; the hook's decision takes the value.
#include "Report.h"
#include "ShortcutValue.h"
#include "StringIds.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace MainUI {

// Why a text is not a shortcut, for the user: naming the part of the text that is wrong,
// as written, or the shortcut it reads as when that is one Vantle refuses (RefusalOf).
struct ShortcutError {
    Report reason;
};

// Reads "Win+S", "win + space", "Ctrl+Alt+K", and the two keys named alone, "Copilot"
// (Win+Shift+F23) and "Win" (the Windows key alone): names are case-insensitive and
// blanks around them are ignored. Refused: no modifier, Shift alone, an unknown name, a
// modifier given as the key, a name given twice, and what RefusalOf refuses.
std::variant<Shortcut, ShortcutError> ParseShortcut(std::wstring_view text);

// The printed form, in the one order Vantle uses: Win, Ctrl, Alt, Shift, then the key;
// "Win" for the Windows key alone. English and stable: the form the registry keeps and
// the command line takes, never shown to the user (that is ShowShortcut's).
std::wstring PrintShortcut(const Shortcut& shortcut);

// The names a shortcut is shown with to the user: the modifiers' in the user's language.
struct ShortcutNames {
    std::wstring_view windows, ctrl, alt, shift;
    std::wstring_view copilotKey = {}, windowsKeyAlone = {}; // the two keys shown by a name of their own
};

// The name a key is shown with: a letter or digit key by its Latin letter or digit, as
// Windows' own documentation writes shortcuts in every language (the layout's character,
// "Ы" for S on a Russian layout, is not what the user looks for); any other key by
// layoutName (the keyboard layout's, in the user's language), or, when that is empty, by
// Vantle's own name for it.
std::wstring ShownKeyName(std::uint32_t vk, std::wstring_view layoutName);
// Whether ShownKeyName takes the layout's name for the key: it does not for a letter or a
// digit, nor for the Windows key alone, which has no key, so the layout need not be asked.
bool ShownByLayoutName(const Shortcut& shortcut);

// The shortcut as shown, in the same order as the printed form, with its key named by
// ShownKeyName from keyName (the keyboard layout's name). The Copilot key and the Windows
// key alone are shown by their names, where given.
std::wstring ShowShortcut(const Shortcut& shortcut, const ShortcutNames& names, std::wstring_view keyName);

// Whether a key's name is asked for with the extended-key flag: the navigation keys that
// share their scan codes with the number pad's.
bool IsExtendedKey(std::uint32_t vk);

// The shortcut a stored value means: none, Windows+S; one that does not read, Windows+S
// too, and not understood, so the user can be told.
struct StoredShortcut {
    std::optional<std::wstring> text; // the value as stored; none without one
    Shortcut shortcut = DefaultShortcut;
    bool understood = true;
    // When not understood, what the user is told: the value as stored, or the shortcut it
    // reads as when that is one Vantle refuses, and the Windows+S that applies instead.
    Report told;
};
StoredShortcut ShortcutFromStored(std::optional<std::wstring> stored);

// The shortcut packed into one number and back, as it crosses to the hook's thread.
std::uint32_t PackShortcut(const Shortcut& shortcut);
Shortcut UnpackShortcut(std::uint32_t packed);

} // namespace MainUI
