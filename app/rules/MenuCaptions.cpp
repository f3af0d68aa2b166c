#include "MenuCaptions.h"

namespace MainUI {

std::wstring NumberedCaption(std::size_t place, std::wstring_view text) {
    std::wstring caption;
    if (place >= 1 && place <= 9)
        caption = L"&" + std::wstring(1, static_cast<wchar_t>(L'0' + place)) + L" ";
    for (const wchar_t c : text)
        caption += c == L'&' ? std::wstring(L"&&") : std::wstring(1, c);
    return caption;
}

} // namespace MainUI
