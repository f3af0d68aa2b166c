#pragma once
// Opens a document, web address or URI the way the user would from the desktop.

namespace Tarn::Windows {

void ShellOpen(const wchar_t* target);

} // namespace Tarn::Windows
