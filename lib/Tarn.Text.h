#pragma once
// Small helpers over wide text, without a platform dependency.
#include <string_view>

namespace Tarn::Text {

// text without the blanks at either end.
std::wstring_view Trimmed(std::wstring_view text);

// Whether a and b are the same text but for letter case.
bool EqualIgnoringCase(std::wstring_view a, std::wstring_view b);

} // namespace Tarn::Text
