#pragma once
// The texts Vantle shows, from the string table (res/lang), in the language the resource
// loader picks from the thread's preferred UI languages, English when it has none of them.
#include "Shortcut.h"
#include "StringIds.h"

#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace Texts {

// The text of that number; empty when the table lacks it.
std::wstring Get(UINT id);

// The same with %1, %2 and on filled in with the arguments, in their order.
std::wstring Format(UINT id, std::initializer_list<std::wstring_view> arguments);

// A message decided without the platform, put into words.
std::wstring Format(const Tarn::Text::Message& message);
// The same for one whose arguments may be shortcuts, each shown by ShowShortcut.
std::wstring Format(const MainUI::Report& report);

// A shortcut as the user is shown it: the modifiers' names in the user's language and the
// key's name from the keyboard layout, where it has one. Every text that names a shortcut
// for the user takes it from here; the English printed form is the registry's and the
// command line's alone.
std::wstring ShowShortcut(const MainUI::Shortcut& shortcut);
// That the shortcut now brings up the palette; for the Windows key alone, also how Start
// is still reached.
std::wstring TellShortcutChosen(const MainUI::Shortcut& shortcut);

// The usage text of --help.
std::wstring Usage();

} // namespace Texts
