// The command line: whatever it reads as, it reads the same from its canonical form, and a
// shortcut the same from the registry's form of it; an option's value is never one of the
// flags; a bad one always says why.
#include "CommandLine.h"
#include "FuzzSupport.h"
#include "Shortcut.h"
#include "Tarn.Text.h"

#include <vector>

using CommandLine::Action;
using CommandLine::Request;

namespace {

constexpr std::wstring_view Flags[] = {L"--quiet",
                                       L"--user",
                                       L"--all-users",
                                       L"--help",
                                       L"-h",
                                       L"/?",
                                       L"--exit",
                                       L"--start-from-logon-task",
                                       L"--shortcut",
                                       L"--ignored-programs",
                                       L"--start-at-logon",
                                       L"--full-screen",
                                       L"--QUIET",
                                       L"--Help",
                                       L"-H"};
constexpr std::wstring_view Values[] = {L"on",
                                        L"off",
                                        L"leave-alone",
                                        L"take",
                                        L"default",
                                        L"none",
                                        L"S-1-5-21-1-2-3-1001",
                                        L"S-1-5-18",
                                        L"S-1-05-18",
                                        L"S-1-5-018",
                                        L"S-1-5-19",
                                        L"S-1-5-020",
                                        L"Win+R",
                                        L"Alt+Space",
                                        L"ctrl + alt + k",
                                        L"Win+L",
                                        L"mstsc.exe;vmconnect.exe",
                                        L"a.exe; b.exe;;a.exe",
                                        L"none;",
                                        L"C:\\x.exe",
                                        L"",
                                        L"ON",
                                        L"Off",
                                        L"Leave-Alone",
                                        L"TAKE",
                                        L"Default",
                                        L"NONE",
                                        L"notepad",
                                        L"Notepad;notepad.exe"};
constexpr std::wstring_view Text = L"abS-15+;. \\:\"*WinAltCtrl0123";

bool IsFlag(std::wstring_view argument) {
    for (std::wstring_view flag : Flags)
        if (Tarn::Text::EqualIgnoringCase(argument, flag))
            return true;
    return false;
}

bool TakesValue(std::wstring_view argument) {
    for (std::wstring_view option :
         {L"--user", L"--shortcut", L"--ignored-programs", L"--start-at-logon", L"--full-screen"})
        if (Tarn::Text::EqualIgnoringCase(argument, option))
            return true;
    return false;
}

// The SID with each number read as a number: S-1-05-018 is S-1-5-18.
std::wstring NumericSid(std::wstring_view sid) {
    std::wstring canonical;
    for (std::size_t at = 0; at <= sid.size();) {
        std::size_t dash = sid.find(L'-', at);
        if (dash == std::wstring_view::npos)
            dash = sid.size();
        std::wstring_view part = sid.substr(at, dash - at);
        while (part.size() > 1 && part.front() == L'0')
            part.remove_prefix(1);
        canonical += std::wstring(part) + (dash < sid.size() ? L"-" : L"");
        at = dash + 1;
    }
    return canonical;
}

std::vector<std::wstring> Canonical(const Request& request) {
    std::vector<std::wstring> arguments;
    switch (request.action) {
    case Action::Help:
        arguments = {L"--help"};
        break;
    case Action::ExitRunning:
        arguments = {L"--exit"};
        break;
    case Action::StartFromLogonTask:
        arguments = {L"--start-from-logon-task"};
        break;
    case Action::StartAtLogonOn:
        arguments = {L"--start-at-logon", L"on"};
        break;
    case Action::StartAtLogonOff:
        arguments = {L"--start-at-logon", L"off"};
        break;
    case Action::SetShortcut:
        arguments = {L"--shortcut", request.shortcut ? MainUI::PrintShortcut(*request.shortcut) : L"default"};
        break;
    case Action::SetIgnoredPrograms: {
        std::wstring list;
        if (!request.ignoredPrograms)
            list = L"default";
        else if (request.ignoredPrograms->empty())
            list = L"none";
        for (const std::wstring& name : request.ignoredPrograms.value_or(MainUI::ProgramList{}))
            list += name + L";";
        // A value that would read as an option starts with an empty place, which is skipped.
        if (list.starts_with(L"-"))
            list.insert(0, L";");
        arguments = {L"--ignored-programs", list};
        break;
    }
    case Action::SetFullScreen:
        arguments = {L"--full-screen", request.leaveFullScreenAlone ? L"leave-alone" : L"take"};
        break;
    default:
        break;
    }
    if (!request.user.empty())
        arguments.insert(arguments.end(), {L"--user", request.user});
    if (request.allUsers)
        arguments.emplace_back(L"--all-users");
    if (request.quiet)
        arguments.emplace_back(L"--quiet");
    return arguments;
}

bool Same(const Request& a, const Request& b) {
    return a.action == b.action && a.quiet == b.quiet && a.user == b.user && a.allUsers == b.allUsers &&
           a.shortcut == b.shortcut && a.ignoredPrograms == b.ignoredPrograms &&
           (a.action != Action::SetFullScreen || a.leaveFullScreenAlone == b.leaveFullScreenAlone);
}

std::wstring Describe(const std::vector<std::wstring>& arguments) {
    std::wstring text;
    for (const std::wstring& argument : arguments)
        text += L"[" + argument + L"] ";
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1024)
        return -1;
    FuzzedDataProvider input(data, size);
    std::vector<std::wstring> arguments;
    const int count = input.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < count; ++i) {
        switch (input.ConsumeIntegralInRange(0, 2)) {
        case 0:
            arguments.emplace_back(Fuzz::OneOf(input, Flags));
            break;
        case 1:
            arguments.emplace_back(Fuzz::OneOf(input, Values));
            break;
        default:
            arguments.push_back(Fuzz::TextFrom(input, Text, 24));
            break;
        }
    }
    const std::wstring described = Describe(arguments);
    const Request request = CommandLine::Parse(arguments);
    FUZZ_CHECK((request.action == Action::Bad) == !request.error.empty(), described);
    bool quiet = false;
    for (const std::wstring& argument : arguments)
        quiet = quiet || Tarn::Text::EqualIgnoringCase(argument, L"--quiet");
    FUZZ_CHECK(request.quiet == quiet, described);
    if (request.action == Action::Bad)
        return 0;

    const auto canonical = Canonical(request);
    const Request again = CommandLine::Parse(canonical);
    FUZZ_CHECK(Same(again, request), described + L"\n  canonical: " + Describe(canonical));
    // The shortcut is stored in its printed form, which the registry's reading takes back as
    // the same value.
    if (request.shortcut) {
        const MainUI::StoredShortcut stored =
            MainUI::ShortcutFromStored(MainUI::PrintShortcut(*request.shortcut));
        FUZZ_CHECK(stored.understood && stored.shortcut == *request.shortcut, described);
    }

    // A value is never a flag: "--ignored-programs --quiet" is no list named --quiet.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (TakesValue(arguments[i])) {
            FUZZ_CHECK(!IsFlag(arguments[i + 1]), described);
            ++i;
        }
    }
    // A service account is refused however its SID is spelt.
    if (!request.user.empty()) {
        const std::wstring sid = NumericSid(request.user);
        FUZZ_CHECK(sid != L"S-1-5-18" && sid != L"S-1-5-19" && sid != L"S-1-5-20", described);
    }
    return 0;
}
