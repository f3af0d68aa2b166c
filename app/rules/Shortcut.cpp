#include "Shortcut.h"

#include "RefusedShortcuts.h"
#include "Tarn.Text.h"

#include <array>
#include <cwctype>
#include <optional>
#include <utility>

namespace MainUI {
namespace {

struct KeyName {
    std::wstring_view name;
    std::uint32_t vk;
};

// The keys a shortcut may end in, besides letters, digits and F1 to F24; the first name
// of each key is the printed one. Of the punctuation keys, only the four whose virtual key
// is the same on every layout, named as Windows' shortcut lists name them (Windows+Period).
constexpr std::array<KeyName, 24> NamedKeys{{
    {L"Space", 0x20},  {L"Tab", 0x09},       {L"Enter", 0x0D},  {L"Return", 0x0D}, {L"Escape", 0x1B},
    {L"Esc", 0x1B},    {L"Backspace", 0x08}, {L"Insert", 0x2D}, {L"Ins", 0x2D},    {L"Delete", 0x2E},
    {L"Del", 0x2E},    {L"Home", 0x24},      {L"End", 0x23},    {L"PageUp", 0x21}, {L"PageDown", 0x22},
    {L"Left", 0x25},   {L"Right", 0x27},     {L"Up", 0x26},     {L"Down", 0x28},   {L"PgUp", 0x21},
    {L"Period", 0xBE}, {L"Comma", 0xBC},     {L"Plus", 0xBB},   {L"Minus", 0xBD},
}};

struct ModifierName {
    std::wstring_view name;
    std::uint8_t bit;
};

constexpr std::array<ModifierName, 6> ModifierNames{{
    {L"Win", Modifier::Win},
    {L"Windows", Modifier::Win},
    {L"Ctrl", Modifier::Ctrl},
    {L"Control", Modifier::Ctrl},
    {L"Alt", Modifier::Alt},
    {L"Shift", Modifier::Shift},
}};

constexpr std::uint32_t F1 = 0x70;

std::optional<std::uint8_t> ModifierOf(std::wstring_view name) {
    for (const ModifierName& modifier : ModifierNames)
        if (Tarn::Text::EqualIgnoringCase(name, modifier.name))
            return modifier.bit;
    return std::nullopt;
}

std::optional<std::uint32_t> KeyOf(std::wstring_view name) {
    if (name.size() == 1) {
        const wchar_t c = static_cast<wchar_t>(std::towupper(name[0]));
        if ((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'))
            return static_cast<std::uint32_t>(c);
    }
    if (name.size() >= 2 && name.size() <= 3 && (name[0] == L'F' || name[0] == L'f')) {
        std::uint32_t number = 0;
        for (wchar_t c : name.substr(1)) {
            if (c < L'0' || c > L'9')
                return std::nullopt;
            number = number * 10 + static_cast<std::uint32_t>(c - L'0');
        }
        if (number >= 1 && number <= 24 && name[1] != L'0')
            return F1 + number - 1;
        return std::nullopt;
    }
    for (const KeyName& key : NamedKeys)
        if (Tarn::Text::EqualIgnoringCase(name, key.name))
            return key.vk;
    return std::nullopt;
}

std::wstring KeyText(std::uint32_t vk) {
    if ((vk >= L'A' && vk <= L'Z') || (vk >= L'0' && vk <= L'9'))
        return std::wstring(1, static_cast<wchar_t>(vk));
    if (vk >= F1 && vk < F1 + 24)
        return L"F" + Tarn::Text::Decimal(vk - F1 + 1);
    for (const KeyName& key : NamedKeys)
        if (key.vk == vk)
            return std::wstring(key.name);
    return L"?";
}

std::wstring Print(const Shortcut& shortcut, const ShortcutNames& names, std::wstring_view keyName) {
    std::wstring text;
    const std::array<std::pair<std::uint8_t, std::wstring_view>, 4> order{{{Modifier::Win, names.windows},
                                                                           {Modifier::Ctrl, names.ctrl},
                                                                           {Modifier::Alt, names.alt},
                                                                           {Modifier::Shift, names.shift}}};
    for (const auto& [bit, name] : order)
        if (shortcut.modifiers & bit)
            text += std::wstring(name) + L"+";
    return text + (keyName.empty() ? KeyText(shortcut.key) : std::wstring(keyName));
}

// The names of the printed form, the stored one.
constexpr ShortcutNames PrintedNames{.windows = L"Win", .ctrl = L"Ctrl", .alt = L"Alt", .shift = L"Shift"};

ShortcutError Wrong(unsigned reason, std::wstring_view naming) {
    return {{.id = reason, .arguments = {std::wstring(naming)}}};
}

} // namespace

std::variant<Shortcut, ShortcutError> ParseShortcut(std::wstring_view text) {
    const std::wstring_view whole = Tarn::Text::Trimmed(text);
    if (Tarn::Text::EqualIgnoringCase(whole, L"Copilot"))
        return CopilotKey;
    if (Tarn::Text::EqualIgnoringCase(whole, L"Win") || Tarn::Text::EqualIgnoringCase(whole, L"Windows"))
        return WindowsKeyAlone;
    Shortcut shortcut{.modifiers = 0, .key = 0};
    bool haveKey = false;
    std::wstring_view rest = text;
    for (;;) {
        const std::size_t plus = rest.find(L'+');
        const std::wstring_view part = Tarn::Text::Trimmed(rest.substr(0, plus));
        if (part.empty())
            return Wrong(IDS_SHORTCUT_EMPTY_PART, text);
        if (haveKey)
            return Wrong(IDS_SHORTCUT_KEY_NOT_LAST, text);
        if (const auto bit = ModifierOf(part)) {
            if (plus == std::wstring_view::npos)
                return Wrong(IDS_SHORTCUT_ENDS_IN_MODIFIER, part);
            if (shortcut.modifiers & *bit)
                return Wrong(IDS_SHORTCUT_TWICE, part);
            shortcut.modifiers |= *bit;
        } else if (const auto key = KeyOf(part)) {
            shortcut.key = *key;
            haveKey = true;
        } else {
            return Wrong(IDS_SHORTCUT_UNKNOWN_KEY, part);
        }
        if (plus == std::wstring_view::npos)
            break;
        rest = rest.substr(plus + 1);
    }
    if (shortcut.modifiers == 0 || shortcut.modifiers == Modifier::Shift)
        return ShortcutError{{.id = IDS_SHORTCUT_NEEDS_MODIFIER, .arguments = {}}};
    if (auto refusal = RefusalOf(shortcut))
        return ShortcutError{std::move(*refusal)};
    return shortcut;
}

std::wstring PrintShortcut(const Shortcut& shortcut) {
    return shortcut.IsWindowsKeyAlone() ? L"Win" : Print(shortcut, PrintedNames, {});
}

std::wstring ShownKeyName(std::uint32_t vk, std::wstring_view layoutName) {
    const bool latin = (vk >= L'A' && vk <= L'Z') || (vk >= L'0' && vk <= L'9');
    return latin || layoutName.empty() ? KeyText(vk) : std::wstring(layoutName);
}

bool ShownByLayoutName(const Shortcut& shortcut) {
    const std::uint32_t vk = shortcut.key;
    return !shortcut.IsWindowsKeyAlone() && !((vk >= L'A' && vk <= L'Z') || (vk >= L'0' && vk <= L'9'));
}

std::wstring ShowShortcut(const Shortcut& shortcut, const ShortcutNames& names, std::wstring_view keyName) {
    if (shortcut == CopilotKey && !names.copilotKey.empty())
        return std::wstring(names.copilotKey);
    if (shortcut.IsWindowsKeyAlone())
        return std::wstring(names.windowsKeyAlone.empty() ? names.windows : names.windowsKeyAlone);
    return Print(shortcut, names, ShownKeyName(shortcut.key, keyName));
}

bool IsExtendedKey(std::uint32_t vk) {
    // Page Up to Down (0x21-0x28), Insert and Delete.
    return (vk >= 0x21 && vk <= 0x28) || vk == 0x2D || vk == 0x2E;
}

StoredShortcut ShortcutFromStored(std::optional<std::wstring> stored) {
    if (!stored)
        return {};
    const auto parsed = ParseShortcut(*stored);
    if (const Shortcut* shortcut = std::get_if<Shortcut>(&parsed))
        return {.text = std::move(stored), .shortcut = *shortcut, .understood = true, .told = {}};
    // A refused shortcut is named as the user is shown shortcuts; anything else as stored.
    std::variant<std::wstring, Shortcut> naming = *stored;
    if (const auto* error = std::get_if<ShortcutError>(&parsed))
        for (const auto& argument : error->reason.arguments)
            if (const Shortcut* refused = std::get_if<Shortcut>(&argument))
                naming = *refused;
    Report told{.id = IDS_SHORTCUT_NOT_UNDERSTOOD, .arguments = {std::move(naming), DefaultShortcut}};
    return {
        .text = std::move(stored), .shortcut = DefaultShortcut, .understood = false, .told = std::move(told)};
}

std::uint32_t PackShortcut(const Shortcut& shortcut) {
    return shortcut.modifiers | (shortcut.key << 8);
}

Shortcut UnpackShortcut(std::uint32_t packed) {
    if (((packed >> 8) & 0xFF) == 0)
        return WindowsKeyAlone; // the one shortcut without a key
    return {.modifiers = static_cast<std::uint8_t>(packed & 0x0F), .key = (packed >> 8) & 0xFF};
}

} // namespace MainUI
