#include "CommandLine.h"

#include "Shortcut.h"

#include <utility>
#include <variant>

namespace CommandLine {
namespace {

Request Bad(Tarn::Text::Message error, bool quiet) {
    return {.action = Action::Bad,
            .quiet = quiet,
            .user = {},
            .allUsers = false,
            .shortcut = {},
            .ignoredPrograms = {},
            .error = std::move(error)};
}

bool Is(std::wstring_view argument, std::wstring_view option) { return argument == option; }

} // namespace

bool IsSidText(std::wstring_view text) {
    if (!text.starts_with(L"S-1-") || text.size() > 184)
        return false;
    bool digit = false; // the current part has a digit
    for (wchar_t c : text.substr(4)) {
        if (c >= L'0' && c <= L'9') {
            digit = true;
        } else if (c == L'-' && digit) {
            digit = false;
        } else {
            return false;
        }
    }
    return digit;
}

Request Parse(std::span<const std::wstring> arguments) {
    bool quiet = false;
    for (const std::wstring& argument : arguments)
        quiet = quiet || Is(argument, L"--quiet");

    Request request{
        .quiet = quiet, .user = {}, .allUsers = false, .shortcut = {}, .ignoredPrograms = {}, .error = {}};
    bool actionGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        if (Is(argument, L"--quiet"))
            continue;
        if (Is(argument, L"--user")) {
            if (i + 1 >= arguments.size() || !IsSidText(arguments[i + 1]))
                return Bad({IDS_ARG_USER_NEEDS_SID, {}}, quiet);
            // SYSTEM, LOCAL SERVICE and NETWORK SERVICE never log on to a desktop: an
            // installer deploying as SYSTEM names no user.
            if (const std::wstring& sid = arguments[i + 1]; sid == L"S-1-5-18" || sid == L"S-1-5-19" || sid == L"S-1-5-20")
                return Bad({IDS_ARG_USER_SERVICE, {sid}}, quiet);
            if (!request.user.empty())
                return Bad({IDS_ARG_USER_TWICE, {}}, quiet);
            request.user = arguments[++i];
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
            if (i + 1 >= arguments.size())
                return Bad({IDS_ARG_SHORTCUT_NEEDS_KEYS, {}}, quiet);
            const std::wstring& keys = arguments[++i];
            if (keys != L"default") {
                const auto parsed = MainUI::ParseShortcut(keys);
                if (const auto* error = std::get_if<MainUI::ShortcutError>(&parsed))
                    return Bad(error->reason, quiet);
                request.shortcut = MainUI::PrintShortcut(std::get<MainUI::Shortcut>(parsed));
            }
            action = Action::SetShortcut;
        } else if (Is(argument, L"--ignored-programs")) {
            if (i + 1 >= arguments.size())
                return Bad({IDS_ARG_IGNORED_NEEDS_NAMES, {}}, quiet);
            const auto parsed = MainUI::ParseIgnoredProgramsArgument(arguments[++i]);
            if (const auto* error = std::get_if<MainUI::IgnoredProgramsError>(&parsed))
                return Bad(error->reason, quiet);
            if (const auto* list = std::get_if<MainUI::ProgramList>(&parsed))
                request.ignoredPrograms = *list;
            action = Action::SetIgnoredPrograms;
        } else if (Is(argument, L"--start-at-logon")) {
            if (i + 1 >= arguments.size())
                return Bad({IDS_ARG_LOGON_NEEDS_VALUE, {}}, quiet);
            const std::wstring& value = arguments[++i];
            if (value == L"on")
                action = Action::StartAtLogonOn;
            else if (value == L"off")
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
