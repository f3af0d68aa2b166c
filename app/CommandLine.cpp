#include "CommandLine.h"
#include <utility>

namespace CommandLine {
namespace {

Request Bad(std::wstring error, bool quiet) {
    return {.action = Action::Bad, .quiet = quiet, .error = std::move(error)};
}

bool Is(std::wstring_view argument, std::wstring_view option) { return argument == option; }

} // namespace

Request Parse(std::span<const std::wstring> arguments) {
    bool quiet = false;
    for (const std::wstring& argument : arguments)
        quiet = quiet || Is(argument, L"--quiet");

    Request request{.quiet = quiet, .error = {}};
    bool actionGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        if (Is(argument, L"--quiet"))
            continue;
        Action action = Action::Bad;
        if (Is(argument, L"--help") || Is(argument, L"-h") || Is(argument, L"/?")) {
            action = Action::Help;
        } else if (Is(argument, L"--exit")) {
            action = Action::ExitRunning;
        } else if (Is(argument, L"--start-at-logon")) {
            if (i + 1 >= arguments.size())
                return Bad(L"--start-at-logon needs on or off.", quiet);
            const std::wstring& value = arguments[++i];
            if (value == L"on")
                action = Action::StartAtLogonOn;
            else if (value == L"off")
                action = Action::StartAtLogonOff;
            else
                return Bad(L"--start-at-logon takes on or off, not \"" + value + L"\".", quiet);
        } else {
            return Bad(L"Unknown argument \"" + argument + L"\".", quiet);
        }
        if (actionGiven)
            return Bad(L"Give one of --start-at-logon, --exit and --help, not several.", quiet);
        actionGiven = true;
        request.action = action;
    }
    return request;
}

} // namespace CommandLine
