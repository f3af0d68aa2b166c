#pragma once
// Small helpers over wide text, without a platform dependency.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tarn::Text {

// A text for the user by its number in the program's string table, with what fills its
// %1, %2 and on: decided without the platform, put into words where it is shown.
struct Message {
    unsigned id = 0; // none
    std::vector<std::wstring> arguments;

    bool empty() const { return id == 0; }
    friend bool operator==(const Message&, const Message&) = default;
};

// text without the blanks at either end.
std::wstring_view Trimmed(std::wstring_view text);

// Whether a and b are the same text but for letter case.
bool EqualIgnoringCase(std::wstring_view a, std::wstring_view b);

// The longest start of text, UTF-16, of at most limit units that ends on a code-point
// boundary: a surrogate pair is kept whole or left out whole.
std::wstring_view CutAtCodePoint(std::wstring_view text, std::size_t limit);

// value in decimal digits, as std::to_wstring writes it; without the C runtime's
// formatter, which would be most of the program's number code.
std::wstring Decimal(std::uint64_t value);

// pattern with each of %1 to %9 replaced by that argument (the first is %1); "%%" is one
// "%". A number with no argument, and a "%" before anything else, stay as they are.
std::wstring Substitute(std::wstring_view pattern, std::span<const std::wstring_view> arguments);

} // namespace Tarn::Text
