#include "Commands.h"

#include "ConsoleOutput.h"
#include "EndingScope.h"
#include "ExitSignal.h"
#include "StartAtLogon.h"
#include "Texts.h"
#include "Usage.h"
#include "UserSettings.h"

#include "Tarn.Com.h"
#include "Tarn.Handles.h"
#include "Tarn.System.h"
#include "Tarn.Windows.Accounts.h"
#include "Tarn.Windows.LogonTask.h"
#include "Tarn.Windows.Processes.h"
#include "Tarn.Windows.WellKnownSids.h"
#include "Tarn.Windows.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Commands {
namespace {

constexpr DWORD EndMilliseconds = 10000;
constexpr wchar_t Title[] = L"Vantle"; // the running Vantle's main window, by its title

using ProcessHandle = Tarn::UniqueHandle<HANDLE, CloseHandle>;

// Says the outcome: to the console Vantle was started from, where there is one (an error
// to its standard error), else in a message box; nothing with --quiet.
void Tell(const CommandLine::Request& request, const std::wstring& text, UINT icon) {
    if (request.quiet)
        return;
    if (ConsoleOutput::Attached()) {
        ConsoleOutput::Write(text, icon == MB_ICONERROR);
        return;
    }
    MessageBoxW(nullptr, text.c_str(), Texts::Get(IDS_APP_NAME).c_str(), MB_OK | icon | MB_SETFOREGROUND);
}

// A Vantle that runs from this executable in the tray: its process, and its main window
// when this session can see it.
struct RunningInstance {
    DWORD id = 0;
    ProcessHandle process;
    HWND window = nullptr;
};

// This process's session; nothing when it cannot be read.
std::optional<std::uint32_t> OwnSession() {
    DWORD session = 0;
    return ProcessIdToSessionId(GetCurrentProcessId(), &session) ? std::optional<std::uint32_t>(session)
                                                                 : std::nullopt;
}

// The processes that run this executable, found as processes: an installer running as
// SYSTEM sees none of their windows. Each comes with its main window when this session
// can see it; the one-job forms running at the same moment have none.
std::vector<RunningInstance> RunningInstances() {
    // Whose copies are ended is decided from the process list, before any is opened.
    const bool system = Tarn::Windows::Accounts::CurrentUserSid() == Tarn::Windows::WellKnownSids::System;
    const std::optional<std::uint32_t> ownSession = OwnSession();
    const auto inScope = [system, ownSession](std::optional<DWORD> theirs) {
        return EndsCopyIn(system, ownSession, theirs);
    };
    std::vector<RunningInstance> found;
    for (auto& other : Tarn::Windows::Processes::OthersRunning(Tarn::System::ExecutablePath(),
                                                               SYNCHRONIZE | PROCESS_TERMINATE, inScope))
        found.push_back({other.id, std::move(other.handle), nullptr});
    Tarn::Windows::EnumerateWindows([&](HWND window, bool&) {
        wchar_t className[32]{};
        GetClassNameW(window, className, 32);
        if (std::wstring_view(className) != L"TMainForm" || Tarn::Windows::GetWindowTitle(window) != Title)
            return;
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        const auto instance = std::ranges::find(found, processId, &RunningInstance::id);
        if (instance != found.end())
            instance->window = window;
    });
    return found;
}

StartAtLogon::Outcome CarryLogonTask(const CommandLine::Request& request) {
    switch (request.action) {
    case CommandLine::Action::StartFromLogonTask:
        return request.allUsers ? StartAtLogon::StartNowForAllUsers() : StartAtLogon::StartNow(request.user);
    case CommandLine::Action::StartAtLogonOn:
        return StartAtLogon::TurnOn(request.user);
    default:
        return request.allUsers ? StartAtLogon::TurnOffForAllUsers() : StartAtLogon::TurnOff(request.user);
    }
}

int SetStartAtLogon(const CommandLine::Request& request) {
    const Tarn::ComApartment com;
    const StartAtLogon::Outcome outcome = CarryLogonTask(request);
    Tell(request, outcome.message, outcome.done ? MB_ICONINFORMATION : MB_ICONERROR);
    return outcome.done ? CommandLine::Done : CommandLine::Refused;
}

// Tells the outcome of storing a setting: done, with what it now means, or refused.
int TellStored(const CommandLine::Request& request, LSTATUS status, UINT failed, const std::wstring& done) {
    if (status != ERROR_SUCCESS) {
        Tell(request, Texts::Format(failed, {Tarn::System::DescribeError(HRESULT_FROM_WIN32(status))}),
             MB_ICONERROR);
        return CommandLine::Refused;
    }
    Tell(request, done, MB_ICONINFORMATION);
    return CommandLine::Done;
}

int SetShortcut(const CommandLine::Request& request) {
    const LSTATUS status =
        request.shortcut ? UserSettings::WriteShortcut(*request.shortcut) : UserSettings::RemoveShortcut();
    return TellStored(request, status, IDS_STORE_SHORTCUT_FAILED,
                      Texts::TellShortcutChosen(request.shortcut.value_or(MainUI::DefaultShortcut)));
}

int SetIgnoredPrograms(const CommandLine::Request& request) {
    const LSTATUS status = request.ignoredPrograms
                               ? UserSettings::WriteIgnoredPrograms(*request.ignoredPrograms)
                               : UserSettings::RemoveIgnoredPrograms();
    const MainUI::ProgramList now = request.ignoredPrograms.value_or(MainUI::DefaultIgnoredProgramList());
    const std::wstring names =
        now.empty() ? Texts::Get(IDS_NO_PROGRAM) : MainUI::DescribeIgnoredPrograms(now);
    std::wstring done = Texts::Format(IDS_PROGRAMS_STORED, {names});
    if (!request.ignoredWithoutExtension.empty()) {
        const std::wstring& given = request.ignoredWithoutExtension.front();
        done += L"\n\n" + Texts::Format(IDS_PROGRAMS_TAKEN_AS_EXE, {given, MainUI::ProgramNamed(given)});
    }
    return TellStored(request, status, IDS_STORE_PROGRAMS_FAILED, done);
}

int SetFullScreen(const CommandLine::Request& request) {
    const LSTATUS status = UserSettings::WriteLeaveFullScreenAlone(request.leaveFullScreenAlone);
    return TellStored(
        request, status, IDS_STORE_FULL_SCREEN_FAILED,
        Texts::Get(request.leaveFullScreenAlone ? IDS_FULL_SCREEN_LEFT_ALONE : IDS_FULL_SCREEN_TAKEN));
}

} // namespace

bool EndRunningInstance() {
    bool allEnded = true;
    for (RunningInstance& instance : RunningInstances()) {
        // Its event reaches it from any session; its window only from this one. A copy with
        // neither, whose event another program took first, or a one-job form that is
        // finishing, is given the same time to end before it is ended.
        if (!ExitSignal::Signal(instance.id) && instance.window)
            PostMessageW(instance.window, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(instance.process.get(), EndMilliseconds) == WAIT_OBJECT_0)
            continue;
        // It did not end in time: an installer must not leave the old hook running, nor
        // the file in use.
        TerminateProcess(instance.process.get(), 1);
        allEnded = WaitForSingleObject(instance.process.get(), EndMilliseconds) == WAIT_OBJECT_0 && allEnded;
    }
    return allEnded;
}

bool CopyRunsInThisSession() {
    const std::optional<std::uint32_t> ownSession = OwnSession();
    const auto inScope = [ownSession](std::optional<DWORD> theirs) {
        return EndsCopyIn(false, ownSession, theirs);
    };
    // Only an elevated copy is a Vantle running: an ordinary program can start this file
    // without elevation (suspended, say) and hold the sign's name, to stop every start.
    const auto copies = Tarn::Windows::Processes::OthersRunning(Tarn::System::ExecutablePath(), 0, inScope);
    return std::ranges::any_of(copies, [](const Tarn::Windows::Processes::RunningProcess& copy) {
        return Tarn::Windows::Processes::RunsElevated(copy.handle.get());
    });
}

int Carry(const CommandLine::Request& request) {
    if (!request.quiet)
        ConsoleOutput::AttachToStarter();
    switch (request.action) {
    case CommandLine::Action::Help:
        Tell(request, Texts::Usage(), MB_ICONINFORMATION);
        return CommandLine::Done;
    case CommandLine::Action::StartAtLogonOn:
    case CommandLine::Action::StartAtLogonOff:
    case CommandLine::Action::StartFromLogonTask:
        return SetStartAtLogon(request);
    case CommandLine::Action::SetShortcut:
        return SetShortcut(request);
    case CommandLine::Action::SetIgnoredPrograms:
        return SetIgnoredPrograms(request);
    case CommandLine::Action::SetFullScreen:
        return SetFullScreen(request);
    case CommandLine::Action::ExitRunning:
        if (EndRunningInstance())
            return CommandLine::Done;
        Tell(request, Texts::Get(IDS_DID_NOT_END), MB_ICONERROR);
        return CommandLine::Refused;
    case CommandLine::Action::Bad: {
        // A console has room for the whole usage after the error; a box only for the
        // error and where to read more, or the one line that matters is lost above it.
        std::wstring text;
        if (ConsoleOutput::Attached()) {
            text = Texts::Format(request.error) + L"\n\n" + Texts::Usage();
        } else {
            for (const MainUI::Report& part : Usage::BadArgumentBox(request.error))
                text += (text.empty() ? L"" : L"\n\n") + Texts::Format(part);
        }
        Tell(request, text, MB_ICONERROR);
        return CommandLine::BadArgument;
    }
    case CommandLine::Action::Run:
        break;
    }
    return CommandLine::Done;
}

} // namespace Commands
