#include "LogonTaskWorker.h"

#include "StartAtLogon.h"

#include "Tarn.Com.h"
#include "Tarn.LatestSlot.h"
#include "Tarn.Windows.MessageThread.h"

#include <memory>
#include <optional>

namespace MainUI::LogonTaskWorker {
namespace {

constexpr UINT ReadRequest = WM_APP + 1;
constexpr UINT TurnOnRequest = WM_APP + 2;
constexpr UINT TurnOffRequest = WM_APP + 3;
constexpr DWORD StartMilliseconds = 5000;
constexpr DWORD StopMilliseconds = 1000;

// The thread's own, handed to it at its start and released with it.
struct WorkerState {
    HWND window = nullptr;
    UINT message = 0;
    std::optional<Tarn::ComApartment> apartment;
};

// From the thread to the main thread: why the last change was refused.
Tarn::LatestSlot<std::wstring> RefusalReason;

// COM, for the scheduler's interface, only when it is needed: most readings come from
// the task's file.
void NeedCom(WorkerState& state) {
    if (!state.apartment)
        state.apartment.emplace();
}

void Serve(WorkerState& state, const MSG& request) {
    WPARAM report = 0;
    if (request.message == TurnOnRequest || request.message == TurnOffRequest) {
        NeedCom(state);
        const StartAtLogon::Outcome outcome =
            request.message == TurnOnRequest ? StartAtLogon::TurnOn() : StartAtLogon::TurnOff();
        // The main thread shows it, in a box whose window it holds, so a second choice of
        // the item brings that box forward rather than a second one.
        if (!outcome.done) {
            RefusalReason.Put(outcome.message);
            report |= ChangeRefused;
        }
        report |= ChangeEnded;
    } else if (request.message != ReadRequest) {
        return;
    }
    std::optional<bool> on = StartAtLogon::IsOnByFile();
    if (!on) {
        NeedCom(state);
        on = StartAtLogon::IsOn();
    }
    if (*on)
        report |= StateOn;
    if (StartAtLogon::Refusal())
        report |= Refused;
    PostMessageW(state.window, state.message, report, 0);
}

// The main thread's: where reports go, and how many requests have not been answered.
// The thread exists only while some are outstanding: most of a session it has nothing
// to do, and with it go its apartment and the Task Scheduler's libraries, over a
// megabyte, which most sessions need once or never.
HWND ReportWindow = nullptr;
UINT ReportMessage = 0;
int Outstanding = 0;
Tarn::Windows::MessageThread Worker;

bool StartWorker() {
    auto state = std::make_shared<WorkerState>();
    state->window = ReportWindow;
    state->message = ReportMessage;
    return Worker.Start({.setUp = {},
                         .threadMessage = [state](const MSG& request) { Serve(*state, request); },
                         .tearDown = [state] { state->apartment.reset(); },
                         // The Task Scheduler's COM calls, which run its library's code here.
                         .stackBytes = 256 * Tarn::Windows::KiB},
                        StartMilliseconds);
}

bool Ask(UINT request) {
    if (!Worker.Running() && !StartWorker()) {
        Worker.Stop(0);
        return false;
    }
    if (!Worker.Post(request, 0, 0))
        return false;
    ++Outstanding;
    return true;
}

} // namespace

void Start(HWND window, UINT message) {
    ReportWindow = window;
    ReportMessage = message;
    Refresh();
}

void Refresh() {
    Ask(ReadRequest);
}

bool Change(bool on) {
    return Ask(on ? TurnOnRequest : TurnOffRequest);
}

std::wstring TakeRefusal() {
    const std::unique_ptr<std::wstring> reason = RefusalReason.Take();
    return reason ? *reason : std::wstring();
}

void Reported() {
    // The last answer is in: the thread ends by itself, and the next request starts one.
    if (Outstanding > 0 && --Outstanding == 0)
        Worker.Stop(0);
}

void Stop() {
    Worker.Stop(StopMilliseconds);
    Outstanding = 0;
}

} // namespace MainUI::LogonTaskWorker
