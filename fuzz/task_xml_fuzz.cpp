// The logon task's XML: what Vantle writes reads back as what it was written from, and
// what any file holds decides whose the task is the one way.
#include "FuzzSupport.h"
#include "Tarn.Text.h"
#include "Tarn.Windows.LogonTask.Rules.h"
#include "Tarn.Windows.Paths.Rules.h"

using namespace Tarn::Windows::LogonTask;

namespace {

constexpr std::wstring_view Text = L"ab C:\\/.&;<>\"'=x#!?-\t\n";
constexpr std::wstring_view Markup[] = {
    L"<Exec>",    L"</Exec>", L"<Command>", L"</Command>", L"<Principal>", L"</Principal>", L"<UserId>",
    L"</UserId>", L"&quot;",  L"&amp;",     L"<!--",       L"-->",         L"<![CDATA[",    L"]]>"};

std::wstring Field(FuzzedDataProvider& input) {
    std::wstring text;
    const int pieces = input.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < pieces; ++i)
        text +=
            input.ConsumeBool() ? std::wstring(Fuzz::OneOf(input, Markup)) : Fuzz::TextFrom(input, Text, 8);
    return text;
}

const std::wstring& Orelse(const std::optional<std::wstring>& value) {
    static const std::wstring none = L"(none)";
    return value ? *value : none;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 8192)
        return -1;
    // Any text as a task's file.
    const std::wstring xml = Fuzz::Latin1(data, size);
    const auto program = TaskProgram(xml);
    FUZZ_CHECK(!program || !program->empty(), xml);
    FUZZ_CHECK(TaskOwnership(std::nullopt, L"C:\\Vantle.exe") == Ownership::NoTask, xml);
    if (program) {
        FUZZ_CHECK(TaskOwnership(xml, *program) == Ownership::ThisProgram, xml);
        FUZZ_CHECK(TaskOwnership(xml, *program + L"x") == Ownership::OtherProgram, xml);
    } else {
        FUZZ_CHECK(TaskOwnership(xml, L"C:\\Vantle.exe") == Ownership::OtherProgram, xml);
    }
    const auto user = TaskUser(xml);
    FUZZ_CHECK(!user || !user->empty(), xml);

    // A task written for a spec reads back as that spec, whatever its texts hold.
    FuzzedDataProvider input(data, size);
    TaskSpec spec{.program = Field(input), .userId = Field(input), .description = Field(input)};
    spec.userId = std::wstring(Tarn::Text::Trimmed(spec.userId)); // an account's name has no blanks around it
    const std::wstring written = TaskXml(spec);
    const std::wstring detail = L"program " + spec.program + L"\n  user " + spec.userId +
                                L"\n  description " + spec.description + L"\n  read program " +
                                Orelse(TaskProgram(written)) + L"\n  read user " + Orelse(TaskUser(written));
    if (spec.program.empty()) {
        FUZZ_CHECK(!TaskProgram(written), detail);
    } else {
        FUZZ_CHECK(TaskProgram(written) == spec.program, detail);
        FUZZ_CHECK(TaskOwnership(written, spec.program, spec.userId) == Ownership::ThisProgram, detail);
    }
    FUZZ_CHECK(TaskUser(written) == (spec.userId.empty() ? std::nullopt : std::optional(spec.userId)),
               detail);
    // Markup that is no element of the task's reads as nothing: a comment, an element
    // whose name only begins like one of the task's.
    static constexpr std::wstring_view Planted[] = {
        L"<!-- <Exec><Command>C:\\Planted.exe</Command></Exec> -->",
        L"<ExecPlanted><Command>C:\\Planted.exe</Command></ExecPlanted>",
        L"<!-- <Principal><UserId>S-1-5-18</UserId></Principal> -->"};
    const std::size_t body = written.find(L"<RegistrationInfo>");
    for (std::wstring_view planted : Planted) {
        const std::wstring changed = written.substr(0, body) + std::wstring(planted) + written.substr(body);
        FUZZ_CHECK(TaskProgram(changed) == TaskProgram(written) && TaskUser(changed) == TaskUser(written),
                   L"with " + std::wstring(planted) + L" read program " + Orelse(TaskProgram(changed)) +
                       L", user " + Orelse(TaskUser(changed)) + L"\n  " + detail);
    }
    // A task cut short, or left with a comment open, reads as nothing at all.
    const std::size_t cut = input.ConsumeIntegralInRange<std::size_t>(0, written.rfind(L"</Task>"));
    for (const std::wstring& broken : {written.substr(0, cut), written + L"<!--"})
        FUZZ_CHECK(!TaskXmlReads(broken) && !TaskProgram(broken) && !TaskUser(broken),
                   L"cut at " + std::to_wstring(cut) + L" read program " + Orelse(TaskProgram(broken)) +
                       L", user " + Orelse(TaskUser(broken)) + L"\n  " + detail);
    FUZZ_CHECK(TaskXmlReads(written), detail);
    if (spec.userId.starts_with(L"S-1-") && !spec.program.empty())
        FUZZ_CHECK(TaskOwnership(written, spec.program, L"S-1-5-21-9-9-9-9999") == Ownership::OtherUser ||
                       Tarn::Windows::Paths::SamePath(spec.userId, L"S-1-5-21-9-9-9-9999"),
                   detail);
    return 0;
}
