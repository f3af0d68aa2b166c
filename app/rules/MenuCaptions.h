#pragma once
// Captions the menu makes from a number and a text: the Shortcut submenu's choices, whose
// shortcuts' names have no letter to spare, take their place's digit as their access key.
#include <string>
#include <string_view>

namespace MainUI {

// "&1 Windows+S" for place 1; places past 9 take no access key. The text's own "&"s are
// doubled so they show as themselves.
std::wstring NumberedCaption(std::size_t place, std::wstring_view text);

} // namespace MainUI
