#include "LogonTaskWorker.h"

#include "StartAtLogon.h"

#include "Tarn.Com.h"
#include "Tarn.Ui.MessageThread.h"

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

void Serve(const WorkerState& state, const MSG& request) {
    WPARAM report = 0;
    if (request.message == TurnOnRequest || request.message == TurnOffRequest) {
        const StartAtLogon::Outcome outcome =
            request.message == TurnOnRequest ? StartAtLogon::TurnOn() : StartAtLogon::TurnOff();
        if (!outcome.done)
            MessageBoxW(nullptr, outcome.message.c_str(), L"Vantle",
                        MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
        report |= ChangeEnded;
    } else if (request.message != ReadRequest) {
        return;
    }
    if (StartAtLogon::IsOn())
        report |= StateOn;
    if (StartAtLogon::Refusal())
        report |= Refused;
    PostMessageW(state.window, state.message, report, 0);
}

Tarn::Ui::MessageThread Worker;

} // namespace

void Start(HWND window, UINT message) {
    auto state = std::make_shared<WorkerState>();
    state->window = window;
    state->message = message;
    Worker.Start({.setUp = [state] { state->apartment.emplace(); },
                  .threadMessage = [state](const MSG& request) { Serve(*state, request); },
                  .tearDown = [state] { state->apartment.reset(); },
                  // The Task Scheduler's COM calls, which run its library's code here.
                  .stackBytes = 256 * 1024},
                 StartMilliseconds);
    Refresh();
}

void Refresh() { Worker.Post(ReadRequest, 0, 0); }

bool Change(bool on) {
    return Worker.Post(on ? TurnOnRequest : TurnOffRequest, 0, 0);
}

void Stop() { Worker.Stop(StopMilliseconds); }

} // namespace MainUI::LogonTaskWorker
