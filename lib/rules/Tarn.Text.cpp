#include "Tarn.Text.h"

#include <algorithm>
#include <cwctype>

namespace Tarn::Text {

std::wstring_view Trimmed(std::wstring_view text) {
    while (!text.empty() && std::iswspace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && std::iswspace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool EqualIgnoringCase(std::wstring_view a, std::wstring_view b) {
    return std::ranges::equal(a, b,
                              [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

std::wstring Decimal(std::uint64_t value) {
    wchar_t digits[20];
    std::size_t start = std::size(digits);
    do {
        digits[--start] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value != 0);
    return std::wstring(digits + start, digits + std::size(digits));
}

std::wstring_view CutAtCodePoint(std::wstring_view text, std::size_t limit) {
    if (text.size() <= limit)
        return text;
    const auto isHigh = [](wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
    const auto isLow = [](wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };
    // Only a pair is split by the cut: a lone surrogate stays as it was given.
    if (limit > 0 && isHigh(text[limit - 1]) && isLow(text[limit]))
        --limit;
    return text.substr(0, limit);
}

std::wstring Substitute(std::wstring_view pattern, std::span<const std::wstring_view> arguments) {
    std::wstring text;
    text.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const wchar_t next = i + 1 < pattern.size() ? pattern[i + 1] : L'\0';
        if (pattern[i] == L'%' && next == L'%') {
            text += L'%';
            ++i;
        } else if (pattern[i] == L'%' && next >= L'1' && next <= L'9' &&
                   static_cast<std::size_t>(next - L'1') < arguments.size()) {
            text += arguments[static_cast<std::size_t>(next - L'1')];
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

} // namespace Tarn::Text
