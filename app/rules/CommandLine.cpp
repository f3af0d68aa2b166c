#include "CommandLine.h"

#include "Shortcut.h"

#include "Tarn.Windows.Accounts.Rules.h"

#include <optional>

#include <utility>
#include <variant>

namespace CommandLine {
namespace {

// A request with nothing asked yet: every field named, so none is left to chance.
Request Fresh(bool quiet) {
    return {.quiet = quiet,
            .user = {},
            .allUsers = false,
            .shortcut = {},
            .ignoredPrograms = {},
            .ignoredWithoutExtension = {},
            .leaveFullScreenAlone = true,
            .error = {}};
}

Request Bad(MainUI::Report error, bool quiet) {
    Request bad = Fresh(quiet);
    bad.action = Action::Bad;
    bad.error = std::move(error);
    return bad;
}

// Options and their keywords are read without letter case, as Windows' own command lines are.
bool Is(std::wstring_view argument, std::wstring_view option) {
    return Tarn::Text::EqualIgnoringCase(argument, option);
}

// Whether an argument is written as an option: every one of ours starts with "--" but the
// two short forms of --help. No value of an option does (a SID, keys, on or off, file
// names of programs), so an argument such as "--quiet" or a mistyped "--quite" is never
// taken for one.
bool IsOption(std::wstring_view argument) {
    return argument.starts_with(L"--") || Is(argument, L"-h") || argument == L"/?";
}

// Whether the argument after arguments[i] is there to be its value: an option is never
// one, so "--ignored-programs --quiet" lacks its value rather than taking "--quiet".
bool HasValue(std::span<const std::wstring> arguments, std::size_t i) {
    return i + 1 < arguments.size() && !IsOption(arguments[i + 1]);
}

} // namespace

Request Parse(std::span<const std::wstring> arguments) {
    bool quiet = false;
    for (const std::wstring& argument : arguments)
        quiet = quiet || Is(argument, L"--quiet");

    Request request = Fresh(quiet);
    bool actionGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        if (Is(argument, L"--quiet"))
            continue;
        if (Is(argument, L"--user")) {
            // Compared and kept as the SID it names, whatever zeros it was written with.
            const std::optional<std::wstring> sid =
                HasValue(arguments, i) ? Tarn::Windows::Accounts::CanonicalSidText(arguments[i + 1])
                                       : std::nullopt;
            if (!sid)
                return Bad({IDS_ARG_USER_NEEDS_SID, {}}, quiet);
            // SYSTEM, LOCAL SERVICE and NETWORK SERVICE never log on to a desktop: an
            // installer deploying as SYSTEM names no user.
            if (Tarn::Windows::Accounts::IsServiceAccount(*sid))
                return Bad({IDS_ARG_USER_SERVICE, {arguments[i + 1]}}, quiet);
            if (!request.user.empty())
                return Bad({IDS_ARG_USER_TWICE, {}}, quiet);
            request.user = *sid;
            ++i;
            continue;
        }
        if (Is(argument, L"--all-users")) {
            request.allUsers = true;
            continue;
        }
        Action action = Action::Bad;
        if (Is(argument, L"--help") || Is(argument, L"-h") || Is(argument, L"/?")) {
            action = Action::Help;
        } else if (Is(argument, L"--exit")) {
            action = Action::ExitRunning;
        } else if (Is(argument, L"--start-from-logon-task")) {
            action = Action::StartFromLogonTask;
        } else if (Is(argument, L"--shortcut")) {
            if (!HasValue(arguments, i))
                return Bad({IDS_ARG_SHORTCUT_NEEDS_KEYS, {}}, quiet);
            const std::wstring& keys = arguments[++i];
            if (!Is(keys, L"default")) {
                const auto parsed = MainUI::ParseShortcut(keys);
                if (const auto* error = std::get_if<MainUI::ShortcutError>(&parsed))
                    return Bad(error->reason, quiet);
                if (const auto* shortcut = std::get_if<MainUI::Shortcut>(&parsed))
                    request.shortcut = *shortcut;
            }
            action = Action::SetShortcut;
        } else if (Is(argument, L"--ignored-programs")) {
            if (!HasValue(arguments, i))
                return Bad({IDS_ARG_IGNORED_NEEDS_NAMES, {}}, quiet);
            const auto parsed = MainUI::ParseIgnoredProgramsArgument(arguments[++i]);
            if (const auto* error = std::get_if<MainUI::IgnoredProgramsError>(&parsed))
                return Bad(MainUI::ReportOf(error->reason), quiet);
            if (const auto* list = std::get_if<MainUI::ProgramList>(&parsed))
                request.ignoredPrograms = *list;
            request.ignoredWithoutExtension = MainUI::NamesWithoutExtension(arguments[i]);
            action = Action::SetIgnoredPrograms;
        } else if (Is(argument, L"--full-screen")) {
            if (!HasValue(arguments, i))
                return Bad({IDS_ARG_FULL_SCREEN_NEEDS_VALUE, {}}, quiet);
            const std::wstring& value = arguments[++i];
            if (Is(value, L"leave-alone"))
                request.leaveFullScreenAlone = true;
            else if (Is(value, L"take"))
                request.leaveFullScreenAlone = false;
            else
                return Bad({IDS_ARG_FULL_SCREEN_BAD_VALUE, {value}}, quiet);
            action = Action::SetFullScreen;
        } else if (Is(argument, L"--start-at-logon")) {
            if (!HasValue(arguments, i))
                return Bad({IDS_ARG_LOGON_NEEDS_VALUE, {}}, quiet);
            const std::wstring& value = arguments[++i];
            if (Is(value, L"on"))
                action = Action::StartAtLogonOn;
            else if (Is(value, L"off"))
                action = Action::StartAtLogonOff;
            else
                return Bad({IDS_ARG_LOGON_BAD_VALUE, {value}}, quiet);
        } else {
            return Bad({IDS_ARG_UNKNOWN, {argument}}, quiet);
        }
        if (actionGiven)
            return Bad({IDS_ARG_SEVERAL, {}}, quiet);
        actionGiven = true;
        request.action = action;
    }
    if (!request.user.empty() && request.action != Action::StartAtLogonOn &&
        request.action != Action::StartAtLogonOff && request.action != Action::StartFromLogonTask)
        return Bad({IDS_ARG_USER_ALONE, {}}, quiet);
    if (request.allUsers && request.action != Action::StartAtLogonOff &&
        request.action != Action::StartFromLogonTask)
        return Bad({IDS_ARG_ALL_USERS_ALONE, {}}, quiet);
    if (request.allUsers && !request.user.empty())
        return Bad({IDS_ARG_USER_AND_ALL_USERS, {}}, quiet);
    return request;
}

} // namespace CommandLine
