#pragma once
// What the command line asks of Vantle. Without arguments it runs in the tray; the other
// forms serve installers and scripts, do their one job and end.
#include "IgnoredPrograms.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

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
    bool quiet = false;  // no message box: the exit code says it all
    std::wstring user;   // for --start-at-logon: whose logon, as a SID; empty: this process's user
    bool allUsers = false; // for --start-at-logon off and --start-from-logon-task: every user's task that
                           // starts this file
    std::wstring shortcut; // for --shortcut: the printed form; empty: back to Windows+S
    std::optional<MainUI::ProgramList> ignoredPrograms; // for --ignored-programs; none: the built-in list
    bool leaveFullScreenAlone = true; // for --full-screen: leave-alone, or take
    std::wstring error;  // what was wrong, for Bad
};

// Exit codes of the one-job forms.
inline constexpr int Done = 0;
inline constexpr int Refused = 1;
inline constexpr int BadArgument = 2;

inline constexpr std::wstring_view Usage =
    L"Usage: Vantle.exe [--start-at-logon on|off [--user SID] | --start-at-logon off --all-users |\n"
    L"                   --start-from-logon-task [--user SID | --all-users] | --shortcut KEYS|default |\n"
    L"                   --ignored-programs NAMES|default|none | --full-screen leave-alone|take |\n"
    L"                   --exit | --help] [--quiet]\n"
    L"\n"
    L"Without arguments, Vantle runs in the notification area.\n"
    L"\n"
    L"  --start-at-logon on   start Vantle when you log on\n"
    L"  --start-at-logon off  no longer start it at logon\n"
    L"  --user SID            with --start-at-logon: for that user (an installer\n"
    L"                        running as SYSTEM names the installing user)\n"
    L"  --all-users           with --start-at-logon off: for every user (an\n"
    L"                        uninstaller); with --start-from-logon-task: for every\n"
    L"                        user signed in (an installer, after an upgrade)\n"
    L"  --start-from-logon-task  start Vantle now through the logon task, when it\n"
    L"                        starts this file (an installer, after installing)\n"
    L"  --shortcut KEYS       bring up the palette with KEYS, such as Win+R or\n"
    L"                        Alt+Space, instead of Windows+S\n"
    L"  --shortcut default    bring it up with Windows+S again\n"
    L"  --ignored-programs NAMES  leave the shortcut alone while one of these\n"
    L"                        programs is in front, such as \"mstsc.exe;vmconnect.exe\"\n"
    L"  --ignored-programs default  the built-in list of remote-desktop, remote-control\n"
    L"                        and virtual-machine clients: mstsc.exe, msrdc.exe,\n"
    L"                        vmconnect.exe, VirtualBoxVM.exe, vmware.exe,\n"
    L"                        vmware-remotemks.exe, wfica32.exe, CDViewer.exe,\n"
    L"                        vncviewer.exe, tvnviewer.exe, rustdesk.exe,\n"
    L"                        RDCMan.exe, mRemoteNG.exe (the list is kept in\n"
    L"                        HKCU\\Software\\Tarn\\Vantle, value IgnoredPrograms)\n"
    L"  --ignored-programs none  no program\n"
    L"  --full-screen leave-alone  leave the shortcut to a program in full screen\n"
    L"                        (a game, a film, a presentation); three presses\n"
    L"                        within 2 seconds bring up the palette anyway (the\n"
    L"                        default; value LeaveFullScreenAlone)\n"
    L"  --full-screen take    bring up the palette in full screen too\n"
    L"  --exit                end the Vantle that runs from this file\n"
    L"  --help                show this text\n"
    L"  --quiet               show no message; the exit code tells the result\n"
    L"\n"
    L"Exit codes: 0 done, 1 refused by the system, 2 bad argument.";

// Whether text is a SID in its string form, such as S-1-5-21-1-2-3-1001.
bool IsSidText(std::wstring_view text);

// The arguments after the program's own name.
Request Parse(std::span<const std::wstring> arguments);

} // namespace CommandLine
