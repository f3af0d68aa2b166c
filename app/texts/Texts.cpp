#include "Texts.h"

#include "Tarn.Text.h"
#include "Usage.h"

#include <array>
#include <span>
#include <variant>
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

} // namespace

std::wstring Get(UINT id) {
    // With no buffer the loader hands out the table's own text, which is not terminated.
    const wchar_t* text = nullptr;
    const int length = LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 && text ? std::wstring(text, static_cast<std::size_t>(length)) : std::wstring();
}

std::wstring Format(UINT id, std::initializer_list<std::wstring_view> arguments) {
    return Tarn::Text::Substitute(Get(id),
                                  std::span<const std::wstring_view>(arguments.begin(), arguments.size()));
}

std::wstring Format(const Tarn::Text::Message& message) {
    const std::vector<std::wstring_view> arguments(message.arguments.begin(), message.arguments.end());
    return Tarn::Text::Substitute(Get(message.id), arguments);
}

std::wstring Format(const MainUI::Report& report) {
    // The shortcuts put into words, then the message as any other.
    Tarn::Text::Message message{.id = report.id, .arguments = {}};
    for (const auto& argument : report.arguments) {
        if (const auto* shortcut = std::get_if<MainUI::Shortcut>(&argument))
            message.arguments.push_back(ShowShortcut(*shortcut));
        else if (const auto* text = std::get_if<std::wstring>(&argument))
            message.arguments.push_back(*text);
    }
    return Format(message);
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
                                // Asked only when its answer is used: under Wine the first such
                                // question starts the desktop's process, which keeps a one-job
                                // form's redirected standard error open after it ends (measured).
                                MainUI::ShownByLayoutName(shortcut) ? KeyNameFromLayout(shortcut.key)
                                                                    : std::wstring());
}

std::wstring TellShortcutChosen(const MainUI::Shortcut& shortcut) {
    std::wstring text = Format(IDS_SHORTCUT_STORED, {ShowShortcut(shortcut)});
    if (shortcut.IsWindowsKeyAlone())
        text += L" " + Get(IDS_START_STAYS_REACHABLE);
    return text;
}

std::wstring Usage() {
    std::wstring text;
    for (const Usage::Section& section : Usage::Sections()) {
        if (section.heading != 0)
            text += L"\n\n" + Get(section.heading);
        for (const unsigned entry : section.entries)
            text += (text.empty() ? L"" : L"\n") + Get(entry);
    }
    return text;
}

} // namespace Texts
