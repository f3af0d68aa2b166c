#include "IgnoredPrograms.h"

#include "Tarn.Text.h"
#include "Tarn.Windows.Paths.Rules.h"

#include <algorithm>

namespace MainUI {
namespace {

constexpr std::size_t LongestName = 255; // a file name's limit on NTFS

// The names in text, cut at any of the separators, trimmed, empty ones skipped.
std::vector<std::wstring_view> Names(std::wstring_view text, std::wstring_view separators) {
    std::vector<std::wstring_view> names;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find_first_of(separators), text.size());
        if (const std::wstring_view name = Tarn::Text::Trimmed(text.substr(0, end)); !name.empty())
            names.push_back(name);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return names;
}

bool Contains(const ProgramList& list, std::wstring_view name) {
    return std::ranges::any_of(
        list, [name](const std::wstring& entry) { return Tarn::Text::EqualIgnoringCase(entry, name); });
}

void AddOnce(ProgramList& list, std::wstring_view name) {
    if (!Contains(list, name))
        list.emplace_back(name);
}

} // namespace

std::wstring ProgramNamed(std::wstring_view name) {
    std::wstring program(name);
    if (name.find(L'.') == std::wstring_view::npos)
        program += L".exe";
    return program;
}

ProgramList DefaultIgnoredProgramList() {
    return {DefaultIgnoredPrograms.begin(), DefaultIgnoredPrograms.end()};
}

bool IsPlainFileName(std::wstring_view name) {
    if (name.empty() || name.size() > LongestName || name == L"." || name == L"..")
        return false;
    // Windows drops a trailing dot or blank from a file name, so no image is named so.
    if (name.back() == L'.' || name.back() == L' ')
        return false;
    return std::ranges::none_of(name, [](wchar_t c) {
        return c < 0x20 || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos;
    });
}

std::variant<ProgramList, UseDefaultIgnoredPrograms, IgnoredProgramsError>
ParseIgnoredProgramsArgument(std::wstring_view text) {
    const std::wstring_view trimmed = Tarn::Text::Trimmed(text);
    if (Tarn::Text::EqualIgnoringCase(trimmed, L"default"))
        return UseDefaultIgnoredPrograms{};
    if (Tarn::Text::EqualIgnoringCase(trimmed, L"none"))
        return ProgramList{};
    const std::vector<std::wstring_view> names = Names(trimmed, L";");
    if (names.empty())
        return IgnoredProgramsError{{IDS_IGNORED_NEEDS_NAMES, {}}};
    ProgramList list;
    for (const std::wstring_view name : names) {
        if (!IsPlainFileName(name) || !IsPlainFileName(ProgramNamed(name)))
            return IgnoredProgramsError{{IDS_IGNORED_NOT_PLAIN, {std::wstring(name)}}};
        AddOnce(list, ProgramNamed(name));
    }
    return list;
}

ProgramList IgnoredProgramsFromStored(const std::optional<std::wstring>& stored) {
    if (!stored)
        return DefaultIgnoredProgramList();
    ProgramList list;
    for (const std::wstring_view name : Names(*stored, std::wstring_view(L";\0", 2)))
        if (IsPlainFileName(ProgramNamed(name)))
            AddOnce(list, ProgramNamed(name));
    return list;
}

std::vector<std::wstring> NamesWithoutExtension(std::wstring_view text) {
    std::vector<std::wstring> found;
    const std::wstring_view trimmed = Tarn::Text::Trimmed(text);
    if (Tarn::Text::EqualIgnoringCase(trimmed, L"default") || Tarn::Text::EqualIgnoringCase(trimmed, L"none"))
        return found;
    for (const std::wstring_view name : Names(trimmed, L";"))
        if (name.find(L'.') == std::wstring_view::npos)
            found.emplace_back(name);
    return found;
}

std::wstring IgnoredProgramsToMultiString(const ProgramList& list) {
    std::wstring text;
    for (const std::wstring& name : list) {
        text += name;
        text += L'\0';
    }
    text += L'\0';
    return text;
}

std::wstring DescribeIgnoredPrograms(const ProgramList& list) {
    if (list.empty())
        return L"no program";
    std::wstring text;
    for (const std::wstring& name : list)
        text += (text.empty() ? L"" : L"; ") + name;
    return text;
}

bool IsIgnoredProgram(const ProgramList& list, std::wstring_view imagePath) {
    const std::wstring_view name = Tarn::Windows::Paths::FileNameOf(imagePath);
    return !name.empty() && Contains(list, name);
}

} // namespace MainUI
