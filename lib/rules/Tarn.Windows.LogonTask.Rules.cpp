#include "Tarn.Windows.LogonTask.Rules.h"

#include "Tarn.Text.h"
#include "Tarn.Windows.Paths.Rules.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace Tarn::Windows::LogonTask {
namespace {

std::wstring Escape(std::wstring_view text) {
    std::wstring escaped;
    for (wchar_t c : text) {
        switch (c) {
        case L'&':
            escaped += L"&amp;";
            break;
        case L'<':
            escaped += L"&lt;";
            break;
        case L'>':
            escaped += L"&gt;";
            break;
        case L'"':
            escaped += L"&quot;";
            break;
        case L'\'':
            escaped += L"&apos;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// Appends the character of code point, as UTF-16 where wide characters are 16 bits.
bool AppendCodePoint(std::wstring& text, std::uint32_t code) {
    const bool allowed = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
    if (!allowed)
        return false;
    if (code > 0xFFFF && sizeof(wchar_t) == 2) {
        code -= 0x10000;
        text += static_cast<wchar_t>(0xD800 + (code >> 10));
        text += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
    } else {
        text += static_cast<wchar_t>(code);
    }
    return true;
}

// The character a reference (what stands between & and ;) stands for: one of the five
// entities XML defines, or a character's number. No others: a task's file declares none.
bool AppendReference(std::wstring& text, std::wstring_view name) {
    static constexpr std::pair<std::wstring_view, wchar_t> Entities[] = {
        {L"amp", L'&'}, {L"lt", L'<'}, {L"gt", L'>'}, {L"quot", L'"'}, {L"apos", L'\''}};
    for (const auto& [entity, c] : Entities)
        if (name == entity) {
            text += c;
            return true;
        }
    if (name.size() < 2 || name.front() != L'#')
        return false;
    const bool hex = name[1] == L'x';
    const std::wstring_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8)
        return false;
    std::uint32_t code = 0;
    for (wchar_t c : digits) {
        std::uint32_t digit = 0;
        if (c >= L'0' && c <= L'9')
            digit = static_cast<std::uint32_t>(c - L'0');
        else if (hex && c >= L'a' && c <= L'f')
            digit = static_cast<std::uint32_t>(c - L'a' + 10);
        else if (hex && c >= L'A' && c <= L'F')
            digit = static_cast<std::uint32_t>(c - L'A' + 10);
        else
            return false;
        code = code * (hex ? 16 : 10) + digit;
    }
    return AppendCodePoint(text, code);
}

// One element of the task read by the whole document: the text of the child named tag
// of the first element named within. A task has one principal, so where within may
// stand once, a second one leaves the document unread; and tag stands once in within.
struct Wanted {
    Wanted(std::wstring_view within, std::wstring_view tag, bool withinOnce)
        : within(within), tag(tag), withinOnce(withinOnce) {}

    std::wstring_view within, tag;
    bool withinOnce;

    int withinSeen = 0;
    std::size_t withinDepth = 0; // of the first within, while it is open
    bool withinOpen = false;
    int tagSeen = 0;
    bool inTag = false;
    std::optional<std::wstring> text;
};

// Reads a task's XML whole: elements by their whole names, with attributes; comments,
// processing instructions, the declaration and character sections' markup are no
// elements. Anything that is not well-formed XML, a document type declaration (which
// could define entities) included, reads as false: nothing in it can be trusted.
class TaskReader {
public:
    explicit TaskReader(std::wstring_view xml) : xml_(xml) {}

    bool Read(std::span<Wanted> wanted) {
        wanted_ = wanted;
        while (at_ < xml_.size()) {
            const bool done = xml_[at_] == L'<' ? Markup() : Text();
            if (!done)
                return false;
        }
        return rootSeen_ && open_.empty();
    }

private:
    bool Starts(std::wstring_view text) const { return xml_.substr(at_).starts_with(text); }

    // Moves past the next end, returning what stood before it; nothing when there is no end.
    std::optional<std::wstring_view> Through(std::wstring_view end) {
        const std::size_t found = xml_.find(end, at_);
        if (found == std::wstring_view::npos)
            return std::nullopt;
        const std::wstring_view inside = xml_.substr(at_, found - at_);
        at_ = found + end.size();
        return inside;
    }

    void SkipBlanks() {
        while (at_ < xml_.size() && IsBlank(xml_[at_]))
            ++at_;
    }

    std::wstring_view Name() {
        const std::size_t begin = at_;
        while (at_ < xml_.size() && !IsBlank(xml_[at_]) &&
               std::wstring_view(L"/>=<\"'&!?").find(xml_[at_]) == std::wstring_view::npos)
            ++at_;
        return xml_.substr(begin, at_ - begin);
    }

    bool Markup() {
        if (Starts(L"<!--")) {
            at_ += 4;
            const auto comment = Through(L"-->");
            return comment && comment->find(L"--") == std::wstring_view::npos && !comment->ends_with(L'-');
        }
        if (Starts(L"<![CDATA[")) {
            at_ += 9;
            const auto data = Through(L"]]>");
            if (!data || open_.empty())
                return false;
            Characters(*data);
            return true;
        }
        if (Starts(L"<?")) {
            at_ += 2;
            return !Name().empty() && Through(L"?>");
        }
        if (Starts(L"<!"))
            return false;
        if (Starts(L"</"))
            return EndTag();
        return StartTag();
    }

    bool StartTag() {
        ++at_;
        const std::wstring_view name = Name();
        if (name.empty() || (open_.empty() && rootSeen_))
            return false;
        // Attributes, each after a blank: name="value" or name='value', no markup in the value.
        for (;;) {
            const std::size_t before = at_;
            SkipBlanks();
            if (Starts(L"/>") || Starts(L">"))
                break;
            if (at_ == before || Name().empty())
                return false;
            SkipBlanks();
            if (!Starts(L"="))
                return false;
            ++at_;
            SkipBlanks();
            if (!Starts(L"\"") && !Starts(L"'"))
                return false;
            const wchar_t quote[] = {xml_[at_++], L'\0'};
            const auto value = Through(quote);
            if (!value || value->find(L'<') != std::wstring_view::npos)
                return false;
        }
        const bool empty = Starts(L"/>");
        at_ += empty ? 2 : 1;
        rootSeen_ = true;
        const std::size_t depth = open_.size();
        for (Wanted& w : wanted_) {
            if (w.inTag) // the wanted text is text only
                return false;
            if (name == w.within) {
                if (++w.withinSeen > 1 && w.withinOnce)
                    return false;
                if (w.withinSeen == 1) {
                    w.withinDepth = depth;
                    w.withinOpen = !empty;
                }
            } else if (name == w.tag && w.withinOpen && depth == w.withinDepth + 1) {
                if (++w.tagSeen > 1)
                    return false;
                w.text.emplace();
                w.inTag = !empty;
            }
        }
        if (!empty)
            open_.push_back(name);
        return true;
    }

    bool EndTag() {
        at_ += 2;
        const std::wstring_view name = Name();
        SkipBlanks();
        if (open_.empty() || name != open_.back() || !Starts(L">"))
            return false;
        ++at_;
        open_.pop_back();
        const std::size_t depth = open_.size();
        for (Wanted& w : wanted_) {
            if (w.inTag && depth == w.withinDepth + 1)
                w.inTag = false;
            if (w.withinOpen && depth == w.withinDepth)
                w.withinOpen = false;
        }
        return true;
    }

    bool Text() {
        std::wstring text;
        while (at_ < xml_.size() && xml_[at_] != L'<') {
            if (xml_[at_] != L'&') {
                text += xml_[at_++];
                continue;
            }
            ++at_;
            const std::size_t end = xml_.find(L';', at_);
            if (end == std::wstring_view::npos || end - at_ > 10 ||
                !AppendReference(text, xml_.substr(at_, end - at_)))
                return false;
            at_ = end + 1;
        }
        // Outside the task's element only blanks may stand.
        if (open_.empty())
            return std::ranges::all_of(text, IsBlank);
        Characters(text);
        return true;
    }

    void Characters(std::wstring_view text) {
        for (Wanted& w : wanted_)
            if (w.inTag)
                *w.text += text;
    }

    std::wstring_view xml_;
    std::size_t at_ = 0;
    std::vector<std::wstring_view> open_; // the names of the elements open here, outermost first
    bool rootSeen_ = false;
    std::span<Wanted> wanted_;
};

struct TaskReading {
    bool readable = false;
    std::optional<std::wstring> command; // the first action's, its blanks dropped
    std::optional<std::wstring> user;    // the principal's, its blanks dropped
};

TaskReading ReadTaskXml(std::wstring_view xml) {
    Wanted wanted[] = {{L"Exec", L"Command", false}, {L"Principal", L"UserId", true}};
    if (!TaskReader(xml).Read(wanted))
        return {};
    const auto trimmed = [](const std::optional<std::wstring>& text) {
        return text ? std::optional(std::wstring(Text::Trimmed(*text))) : std::nullopt;
    };
    return {.readable = true, .command = trimmed(wanted[0].text), .user = trimmed(wanted[1].text)};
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
    const auto command = ReadTaskXml(xml).command;
    if (!command)
        return std::nullopt;
    std::wstring_view program = *command;
    if (program.size() >= 2 && program.front() == L'"' && program.back() == L'"')
        program = program.substr(1, program.size() - 2);
    if (program.empty())
        return std::nullopt;
    return std::wstring(program);
}

bool TaskXmlReads(std::wstring_view xml) {
    return ReadTaskXml(xml).readable;
}

std::optional<std::wstring> TaskUser(std::wstring_view xml) {
    auto user = ReadTaskXml(xml).user;
    if (user && user->empty())
        return std::nullopt;
    return user;
}

Ownership TaskOwnership(const std::optional<std::wstring>& xml, std::wstring_view program,
                        std::wstring_view user) {
    if (!xml)
        return Ownership::NoTask;
    const auto starts = TaskProgram(*xml);
    if (!starts || !Paths::SamePath(*starts, program))
        return Ownership::OtherProgram;
    const auto runsFor = TaskUser(*xml);
    if (!user.empty() && runsFor && runsFor->starts_with(L"S-1-") && !Paths::SamePath(*runsFor, user))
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
    return !chain.empty() && FileSecurity::ChainIsSafe(chain).Safe();
}

} // namespace Tarn::Windows::LogonTask
