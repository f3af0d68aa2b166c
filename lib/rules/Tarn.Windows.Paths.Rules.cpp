#include "Tarn.Windows.Paths.Rules.h"

#include "Tarn.Text.h"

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

std::wstring_view FileNameOf(std::wstring_view path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

bool MayRunFile(std::wstring_view listedName, std::wstring_view path) {
    const std::wstring_view listed = FileNameOf(listedName);
    return !listed.empty() && (Text::EqualIgnoringCase(listed, FileNameOf(path)) ||
                               listed.find(L'~') != std::wstring_view::npos);
}

std::optional<std::wstring> DriveRootOf(std::wstring_view path) {
    constexpr std::wstring_view Verbatim = L"\\\\?\\";
    if (path.starts_with(Verbatim))
        path.remove_prefix(Verbatim.size());
    const auto isSeparator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    const auto isLetter = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); };
    if (path.size() < 3 || !isLetter(path[0]) || path[1] != L':' || !isSeparator(path[2]))
        return std::nullopt;
    return std::wstring{path[0], L':', L'\\'};
}

bool MayOpenImageAt(std::wstring_view path,
                    const std::function<bool(const std::wstring& root)>& isLocalDrive) {
    const std::optional<std::wstring> root = DriveRootOf(path);
    return root && isLocalDrive && isLocalDrive(*root);
}

bool SamePath(std::wstring_view a, std::wstring_view b) {
    return Text::EqualIgnoringCase(a, b);
}

} // namespace Tarn::Windows::Paths
