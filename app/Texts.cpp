#include "Texts.h"

#include "Tarn.Text.h"

#include <array>
#include <span>
#include <vector>

namespace Texts {
namespace {

// The name the keyboard layout gives the key, as the system's own dialogs show it.
std::wstring KeyNameFromLayout(std::uint32_t vk) {
    const UINT scanCode = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    if (scanCode == 0)
        return {};
    LONG keyData = static_cast<LONG>(scanCode) << 16;
    if (MainUI::IsExtendedKey(vk))
        keyData |= 1 << 24;
    std::array<wchar_t, 64> name{};
    const int length = GetKeyNameTextW(keyData, name.data(), static_cast<int>(name.size()));
    return length > 0 ? std::wstring(name.data(), static_cast<std::size_t>(length)) : std::wstring();
}

// The entries of the options, in the order the usage text lists them.
constexpr std::array<UINT, 13> UsageEntries{IDS_USAGE_START_AT_LOGON, IDS_USAGE_USER,
                                            IDS_USAGE_ALL_USERS,      IDS_USAGE_START_FROM_LOGON_TASK,
                                            IDS_USAGE_SHORTCUT,       IDS_USAGE_SHORTCUT_NAMED,
                                            IDS_USAGE_IGNORED_NAMES,
                                            IDS_USAGE_IGNORED_DEFAULT, IDS_USAGE_IGNORED_NONE,
                                            IDS_USAGE_FULL_SCREEN,    IDS_USAGE_EXIT,
                                            IDS_USAGE_HELP,           IDS_USAGE_QUIET};

} // namespace

std::wstring Get(UINT id) {
    // With no buffer the loader hands out the table's own text, which is not terminated.
    const wchar_t* text = nullptr;
    const int length = LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 && text ? std::wstring(text, static_cast<std::size_t>(length)) : std::wstring();
}

std::wstring Format(UINT id, std::initializer_list<std::wstring_view> arguments) {
    return Tarn::Text::Substitute(Get(id), std::span<const std::wstring_view>(arguments.begin(), arguments.size()));
}

std::wstring Format(const Tarn::Text::Message& message) {
    const std::vector<std::wstring_view> arguments(message.arguments.begin(), message.arguments.end());
    return Tarn::Text::Substitute(Get(message.id), arguments);
}

std::wstring ShowShortcut(const MainUI::Shortcut& shortcut) {
    const std::wstring windows = Get(IDS_KEY_WINDOWS), ctrl = Get(IDS_KEY_CTRL), alt = Get(IDS_KEY_ALT),
                       shift = Get(IDS_KEY_SHIFT), copilot = Get(IDS_SHORTCUT_COPILOT_KEY),
                       windowsAlone = Get(IDS_SHORTCUT_WINDOWS_KEY_ALONE);
    return MainUI::ShowShortcut(shortcut,
                                {.windows = windows,
                                 .ctrl = ctrl,
                                 .alt = alt,
                                 .shift = shift,
                                 .copilotKey = copilot,
                                 .windowsKeyAlone = windowsAlone},
                                shortcut.IsWindowsKeyAlone() ? std::wstring() : KeyNameFromLayout(shortcut.key));
}

std::wstring TellShortcutChosen(const MainUI::Shortcut& shortcut) {
    std::wstring text = Format(IDS_SHORTCUT_STORED, {ShowShortcut(shortcut)});
    if (shortcut.IsWindowsKeyAlone())
        text += L" " + Get(IDS_START_STAYS_REACHABLE);
    return text;
}

std::wstring Usage() {
    std::wstring options;
    for (const UINT entry : UsageEntries) {
        if (!options.empty())
            options += L'\n';
        options += entry == IDS_USAGE_IGNORED_DEFAULT ? Format(entry, {Get(IDS_USAGE_BUILT_IN_PROGRAMS)}) : Get(entry);
    }
    return Format(IDS_USAGE_SYNOPSIS, {Get(IDS_USAGE_FORMS)}) + L"\n\n" + Get(IDS_USAGE_INTRO) + L"\n\n" + options +
           L"\n\n" + Get(IDS_USAGE_EXIT_CODES);
}

} // namespace Texts
