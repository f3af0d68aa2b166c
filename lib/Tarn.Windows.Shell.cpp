#include "Tarn.Windows.Shell.h"

#include <windows.h>

#include <shellapi.h>

namespace Tarn::Windows {

void ShellOpen(const wchar_t* target) {
    ShellExecuteW(nullptr, L"open", target, nullptr, nullptr, SW_SHOW);
}

} // namespace Tarn::Windows
