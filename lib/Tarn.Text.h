#pragma once
// Small helpers over wide text, without a platform dependency.
#include <cstddef>
#include <string_view>

namespace Tarn::Text {

// text without the blanks at either end.
std::wstring_view Trimmed(std::wstring_view text);

// Whether a and b are the same text but for letter case.
bool EqualIgnoringCase(std::wstring_view a, std::wstring_view b);

// The longest start of text, UTF-16, of at most limit units that ends on a code-point
// boundary: a surrogate pair is kept whole or left out whole.
std::wstring_view CutAtCodePoint(std::wstring_view text, std::size_t limit);

} // namespace Tarn::Text
