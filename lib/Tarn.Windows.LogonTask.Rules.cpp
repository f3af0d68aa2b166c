#include "Tarn.Windows.LogonTask.Rules.h"

#include "Tarn.Text.h"

#include <utility>

namespace Tarn::Windows::LogonTask {
namespace {

std::wstring Escape(std::wstring_view text) {
    std::wstring escaped;
    for (wchar_t c : text) {
        switch (c) {
        case L'&': escaped += L"&amp;"; break;
        case L'<': escaped += L"&lt;"; break;
        case L'>': escaped += L"&gt;"; break;
        case L'"': escaped += L"&quot;"; break;
        case L'\'': escaped += L"&apos;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::wstring Unescape(std::wstring_view text) {
    static constexpr std::pair<std::wstring_view, wchar_t> Entities[] = {
        {L"&amp;", L'&'}, {L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&quot;", L'"'}, {L"&apos;", L'\''}};
    std::wstring plain;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [entity, c] : Entities) {
            if (text.substr(i, entity.size()) == entity) {
                plain += c;
                i += entity.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            plain += text[i++];
    }
    return plain;
}

// The text of the first element named tag inside the first element named within, its
// entities resolved and its surrounding blanks dropped; nothing when there is none.
std::optional<std::wstring> ElementText(std::wstring_view xml, std::wstring_view within, std::wstring_view tag) {
    const std::wstring open = L"<" + std::wstring(tag) + L">", close = L"</" + std::wstring(tag) + L">";
    const std::size_t outer = xml.find(L"<" + std::wstring(within));
    if (outer == std::wstring_view::npos)
        return std::nullopt;
    const std::size_t outerEnd = xml.find(L"</" + std::wstring(within) + L">", outer);
    const std::size_t begin = xml.find(open, outer);
    if (begin == std::wstring_view::npos || begin > outerEnd)
        return std::nullopt;
    const std::size_t end = xml.find(close, begin);
    if (end == std::wstring_view::npos)
        return std::nullopt;
    return Unescape(Text::Trimmed(xml.substr(begin + open.size(), end - begin - open.size())));
}

} // namespace

std::wstring TaskXml(const TaskSpec& spec) {
    const std::wstring user = Escape(spec.userId);
    std::wstring xml;
    xml += L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n";
    xml += L"<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n";
    xml += L"  <RegistrationInfo>\n";
    xml += L"    <Description>" + Escape(spec.description) + L"</Description>\n";
    xml += L"  </RegistrationInfo>\n";
    xml += L"  <Triggers>\n";
    xml += L"    <LogonTrigger>\n";
    xml += L"      <Enabled>true</Enabled>\n";
    xml += L"      <UserId>" + user + L"</UserId>\n";
    xml += L"    </LogonTrigger>\n";
    xml += L"  </Triggers>\n";
    xml += L"  <Principals>\n";
    xml += L"    <Principal id=\"Author\">\n";
    xml += L"      <UserId>" + user + L"</UserId>\n";
    xml += L"      <LogonType>InteractiveToken</LogonType>\n";
    xml += L"      <RunLevel>HighestAvailable</RunLevel>\n";
    xml += L"    </Principal>\n";
    xml += L"  </Principals>\n";
    xml += L"  <Settings>\n";
    xml += L"    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n";
    xml += L"    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n";
    xml += L"    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n";
    xml += L"    <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>\n";
    xml += L"    <AllowStartOnDemand>true</AllowStartOnDemand>\n";
    // Normal priority: the default, 7, starts the program below normal, and its keyboard
    // hook could then miss the system's time-out under load and be removed.
    xml += L"    <Priority>4</Priority>\n";
    xml += L"    <Enabled>true</Enabled>\n";
    xml += L"  </Settings>\n";
    xml += L"  <Actions Context=\"Author\">\n";
    xml += L"    <Exec>\n";
    xml += L"      <Command>" + Escape(L"\"" + spec.program + L"\"") + L"</Command>\n";
    xml += L"    </Exec>\n";
    xml += L"  </Actions>\n";
    xml += L"</Task>\n";
    return xml;
}

std::optional<std::wstring> TaskProgram(std::wstring_view xml) {
    const auto command = ElementText(xml, L"Exec", L"Command");
    if (!command)
        return std::nullopt;
    std::wstring_view program = *command;
    if (program.size() >= 2 && program.front() == L'"' && program.back() == L'"')
        program = program.substr(1, program.size() - 2);
    if (program.empty())
        return std::nullopt;
    return std::wstring(program);
}

bool SamePath(std::wstring_view a, std::wstring_view b) {
    return Text::EqualIgnoringCase(a, b);
}

std::optional<std::wstring> TaskUser(std::wstring_view xml) {
    auto user = ElementText(xml, L"Principal", L"UserId");
    if (user && user->empty())
        return std::nullopt;
    return user;
}

Ownership TaskOwnership(const std::optional<std::wstring>& xml, std::wstring_view program, std::wstring_view user) {
    if (!xml)
        return Ownership::NoTask;
    const auto starts = TaskProgram(*xml);
    if (!starts || !SamePath(*starts, program))
        return Ownership::OtherProgram;
    const auto runsFor = TaskUser(*xml);
    if (!user.empty() && runsFor && runsFor->starts_with(L"S-1-") && !SamePath(*runsFor, user))
        return Ownership::OtherUser;
    return Ownership::ThisProgram;
}

namespace {
constexpr std::wstring_view TaskNamePrefix = L"Start at logon for ";
} // namespace

bool IsTaskNameOf(std::wstring_view taskName, std::wstring_view userSid) {
    if (userSid.empty() || !taskName.starts_with(TaskNamePrefix))
        return false;
    const std::wstring_view rest = taskName.substr(TaskNamePrefix.size());
    if (rest == userSid)
        return true;
    return rest.size() > userSid.size() + 3 && rest.ends_with(L")") &&
           rest.substr(rest.size() - userSid.size() - 3, 2) == L" (" &&
           rest.substr(rest.size() - userSid.size() - 1, userSid.size()) == userSid;
}

std::wstring TaskNameFor(std::wstring_view userSid, std::wstring_view accountName) {
    std::wstring name(TaskNamePrefix);
    // A task's name may hold neither a folder separator nor the characters files may not.
    for (wchar_t c : accountName)
        name.push_back(std::wstring_view(L"\\/:*?\"<>|").find(c) == std::wstring_view::npos ? c : L'_');
    if (!accountName.empty())
        name += L" (";
    name += userSid;
    if (!accountName.empty())
        name += L")";
    return name;
}

bool MayTrustTaskFile(std::span<const FileSecurity::Link> chain) {
    return !chain.empty() && FileSecurity::ChainIsSafe(chain).safe;
}

} // namespace Tarn::Windows::LogonTask
