#include "Tarn.Windows.Shell.h"

#include "Tarn.Com.h"
#include "Tarn.Handles.h"
#include "Tarn.Inbox.h"
#include "Tarn.Windows.MessageThread.h"

#include <windows.h>

#include <exdisp.h>
#include <servprov.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace Tarn::Windows::Shell {

namespace {

// Requests to the opening thread. OpenRequest only wakes it for the targets in its inbox:
// a message carries nothing the thread acts on, so one that another program posts to the
// thread's window opens nothing.
constexpr UINT OpenRequest = WM_APP + 1;
constexpr UINT RetryRequest = WM_APP + 2;
constexpr DWORD StartMilliseconds = 5000;
constexpr DWORD StopMilliseconds = 1000;

using Targets = Inbox<std::wstring>;

// The main thread's: the thread, its inbox and what it is to be started with.
Windows::MessageThread OpeningThread;
std::shared_ptr<Targets> OpeningInbox;
Opener ConfiguredOpener = nullptr;
FailureReport ConfiguredReport = nullptr;
bool Initialized = false;

// The opening thread's own, handed to it at its start and released with it, so a thread
// left behind by a Stop that timed out never uses anything that is gone.
struct OpeningState {
    std::shared_ptr<Targets> inbox;
    Opener opener = nullptr;
    FailureReport report = nullptr;
    std::optional<ComApartment> apartment;
    PendingOpenings pending;
    UINT_PTR retryTimer = 0;
};

// Moves the requests that have arrived meanwhile to the end of arrived.
void TakeArrived(std::deque<std::wstring>& arrived, Targets& inbox) {
    for (std::wstring& target : inbox.TakeAll())
        arrived.push_back(std::move(target));
}

void Report(FailureReport report, const std::wstring& target) {
    if (report)
        report(target);
}

void Attempt(OpeningState& state, const std::wstring& target) {
    if (state.opener(target.c_str()))
        state.pending.Opened(target);
    else if (state.pending.Unreached(target, GetTickCount64()))
        Report(state.report, target);
}

// Waiting targets are asked again every second, while there are any.
void KeepRetrying(OpeningState& state) {
    if (!state.pending.Empty() && !state.retryTimer)
        state.retryTimer =
            SetTimer(nullptr, 0, static_cast<UINT>(PendingOpenings::RetryMilliseconds), nullptr);
    else if (state.pending.Empty() && state.retryTimer)
        KillTimer(nullptr, std::exchange(state.retryTimer, 0));
}

// Runs on the opening thread for each message posted to it.
void Serve(OpeningState& state, const MSG& message) {
    if (message.message == OpenRequest) {
        std::deque<std::wstring> arrived = state.inbox->TakeAll();
        while (!arrived.empty()) {
            const std::wstring target = std::move(arrived.front());
            arrived.pop_front();
            state.pending.Requested(target, GetTickCount64());
            Attempt(state, target);
            TakeArrived(arrived, *state.inbox);
            std::erase(arrived, target); // asked for while it was opening: already served
        }
    } else if (message.message == RetryRequest ||
               (message.message == WM_TIMER && message.wParam == state.retryTimer)) {
        for (const std::wstring& target : state.pending.Waiting())
            Attempt(state, target);
    } else {
        return;
    }
    KeepRetrying(state);
}

using Variant::Empty;
using Variant::Integer;
using Variant::Text;

// The desktop's shell view, through the shell's list of its windows.
ComPtr<IShellView> FindDesktopView() {
    ComPtr<IShellWindows> windows;
    if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                windows.put_void())))
        return {};
    VARIANT location = Integer(CSIDL_DESKTOP);
    VARIANT root = Empty();
    long desktopWindow = 0;
    ComPtr<IDispatch> desktop;
    if (windows->FindWindowSW(&location, &root, SWC_DESKTOP, &desktopWindow, SWFO_NEEDDISPATCH,
                              desktop.put()) != S_OK ||
        !desktop)
        return {};
    auto services = desktop.As<IServiceProvider>(IID_IServiceProvider);
    ComPtr<IShellBrowser> browser;
    if (!services ||
        FAILED(services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.put_void())) ||
        !browser)
        return {};
    ComPtr<IShellView> view;
    if (FAILED(browser->QueryActiveShellView(view.put())))
        return {};
    return view;
}

// The automation object of the shell that owns view.
ComPtr<IShellDispatch2> ShellApplication(IShellView& view) {
    ComPtr<IDispatch> background;
    if (FAILED(view.GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.put_void())))
        return {};
    auto folderView = background.As<IShellFolderViewDual>(IID_IShellFolderViewDual);
    ComPtr<IDispatch> application;
    if (!folderView || FAILED(folderView->get_Application(application.put())))
        return {};
    return application.As<IShellDispatch2>(IID_IShellDispatch2);
}

} // namespace

void Initialize(Opener opener, FailureReport report) {
    ConfiguredOpener = opener ? opener : &OpenThroughDesktop;
    ConfiguredReport = report;
    Initialized = true;
}

void Finalize() {
    OpeningThread.Stop(StopMilliseconds);
    OpeningInbox.reset(); // a thread left behind by a Stop that timed out holds its own
    Initialized = false;
}

void OpenInBackground(std::wstring_view target) {
    // The thread starts with the first opening: most sessions never need it.
    if (!OpeningThread.Running() && Initialized) {
        OpeningInbox = std::make_shared<Targets>();
        auto state = std::make_shared<OpeningState>();
        state->inbox = OpeningInbox;
        state->opener = ConfiguredOpener;
        state->report = ConfiguredReport;
        OpeningThread.Start({.setUp = [state] { state->apartment.emplace(); },
                             .threadMessage = [state](const MSG& message) { Serve(*state, message); },
                             .tearDown =
                                 [state] {
                                     if (state->retryTimer)
                                         KillTimer(nullptr, state->retryTimer);
                                     state->apartment.reset();
                                 },
                             // The shell's COM calls, which may run its extensions here.
                             .stackBytes = 256 * Windows::KiB},
                            StartMilliseconds);
    }
    // Opening a target here would start it with the program's own rights.
    if (!OpeningInbox) {
        Report(ConfiguredReport, std::wstring(target));
        return;
    }
    // The thread is woken once for the targets that arrive until it takes them.
    if (OpeningInbox->Put(std::wstring(target)) && !OpeningThread.Post(OpenRequest, 0, 0))
        for (const std::wstring& unserved : OpeningInbox->TakeAll())
            Report(ConfiguredReport, unserved);
}

void DesktopIsBack() {
    OpeningThread.Post(RetryRequest, 0, 0);
}

bool HasHandler(const wchar_t* scheme) {
    // A program registers the command that opens the scheme; a packaged app has no command
    // but is named by its application id. The protocol flag makes the lookup follow the
    // user's choice of handler, where packaged apps are found.
    for (const ASSOCSTR what : {ASSOCSTR_COMMAND, ASSOCSTR_APPID}) {
        wchar_t found[MAX_PATH]{};
        DWORD size = MAX_PATH;
        if (AssocQueryStringW(ASSOCF_IS_PROTOCOL, what, scheme, what == ASSOCSTR_COMMAND ? L"open" : nullptr,
                              found, &size) == S_OK &&
            found[0])
            return true;
    }
    return false;
}

bool OpenThroughDesktop(const wchar_t* target) {
    const ComPtr<IShellView> view = FindDesktopView();
    if (!view)
        return false;
    const ComPtr<IShellDispatch2> shell = ShellApplication(*view.get());
    const UniqueBstr file(SysAllocString(target));
    const UniqueBstr verb(SysAllocString(L"open"));
    if (!shell || !file || !verb)
        return false;
    CoAllowSetForegroundWindow(shell.get(), nullptr); // lets what the shell starts come to the front
    return SUCCEEDED(shell->ShellExecute(file.get(), Empty(), Empty(), Text(verb), Integer(SW_SHOW)));
}

} // namespace Tarn::Windows::Shell
