#include "Tarn.Windows.Paths.Rules.h"

namespace Tarn::Windows::Paths {

std::wstring WithoutVerbatimPrefix(std::wstring_view path) {
    constexpr std::wstring_view Verbatim = L"\\\\?\\";
    constexpr std::wstring_view VerbatimUnc = L"\\\\?\\UNC\\";
    if (path.starts_with(VerbatimUnc))
        return L"\\\\" + std::wstring(path.substr(VerbatimUnc.size()));
    // Only a drive path loses the prefix: "\\?\Volume{...}\" has no other spelling.
    if (path.starts_with(Verbatim) && path.size() >= Verbatim.size() + 2 && path[Verbatim.size() + 1] == L':')
        return std::wstring(path.substr(Verbatim.size()));
    return std::wstring(path);
}

} // namespace Tarn::Windows::Paths
