#pragma once
// What the command line asks of Vantle. Without arguments it runs in the tray; the other
// forms serve installers and scripts, do their one job and end.
#include "IgnoredPrograms.h"
#include "Report.h"
#include "ShortcutValue.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace CommandLine {

enum class Action {
    Run,
    Help,
    StartAtLogonOn,
    StartAtLogonOff,
    StartFromLogonTask,
    ExitRunning,
    SetShortcut,
    SetIgnoredPrograms,
    SetFullScreen,
    Bad
};

struct Request {
    Action action = Action::Run;
    bool quiet = false;    // no message box: the exit code says it all
    std::wstring user;     // for --start-at-logon: whose logon, as a SID; empty: this process's user
    bool allUsers = false; // for --start-at-logon off and --start-from-logon-task: every user's task that
                           // starts this file
    std::optional<MainUI::Shortcut> shortcut; // for --shortcut: the shortcut read; none: back to Windows+S
    std::optional<MainUI::ProgramList> ignoredPrograms; // for --ignored-programs; none: the built-in list
    std::vector<std::wstring> ignoredWithoutExtension;  // for --ignored-programs: the names taken with .exe
    bool leaveFullScreenAlone = true;                   // for --full-screen: leave-alone, or take
    MainUI::Report error;                               // what was wrong, for Bad
};

// Exit codes of the one-job forms.
inline constexpr int Done = 0;
inline constexpr int Refused = 1;
inline constexpr int BadArgument = 2;

// The usage text is the string table's (Texts::Usage).

// The arguments after the program's own name.
Request Parse(std::span<const std::wstring> arguments);

} // namespace CommandLine
