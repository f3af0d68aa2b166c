#include "Tarn.Windows.Shell.h"

#include "Tarn.Com.h"
#include "Tarn.Handles.h"
#include "Tarn.Ui.MessageThread.h"

#include <windows.h>

#include <exdisp.h>
#include <servprov.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace Tarn::Windows::Shell {

namespace {

// A request to the opening thread; lParam owns a std::wstring with the target.
constexpr UINT OpenRequest = WM_APP + 1;
constexpr DWORD StartMilliseconds = 5000;
constexpr DWORD StopMilliseconds = 1000;

Ui::MessageThread OpeningThread;
Opener ThreadOpener = nullptr;              // the opening thread's
std::optional<ComApartment> ThreadApartment; // the opening thread's

void OpenDirectly(const wchar_t* target) { Open(target); }

std::unique_ptr<std::wstring> TakeTarget(const MSG& message) {
    return std::unique_ptr<std::wstring>(reinterpret_cast<std::wstring*>(message.lParam));
}

// Moves the requests that have arrived meanwhile to the end of pending.
void TakeArrived(std::deque<std::wstring>& pending) {
    MSG message;
    while (PeekMessageW(&message, reinterpret_cast<HWND>(-1), OpenRequest, OpenRequest, PM_REMOVE))
        pending.push_back(std::move(*TakeTarget(message)));
}

// Runs on the opening thread for each request the loop takes.
void Serve(const MSG& request) {
    if (request.message != OpenRequest)
        return;
    std::deque<std::wstring> pending{std::move(*TakeTarget(request))};
    while (!pending.empty()) {
        const std::wstring target = std::move(pending.front());
        pending.pop_front();
        ThreadOpener(target.c_str());
        TakeArrived(pending);
        std::erase(pending, target); // asked for while it was opening: already served
    }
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
    if (windows->FindWindowSW(&location, &root, SWC_DESKTOP, &desktopWindow, SWFO_NEEDDISPATCH, desktop.put()) !=
            S_OK ||
        !desktop)
        return {};
    auto services = desktop.As<IServiceProvider>(IID_IServiceProvider);
    ComPtr<IShellBrowser> browser;
    if (!services ||
        FAILED(services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.put_void())) || !browser)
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

void Initialize(Opener opener) { ThreadOpener = opener ? opener : &OpenDirectly; }

void Finalize() {
    OpeningThread.Stop(StopMilliseconds);
    ThreadOpener = nullptr;
}

void OpenInBackground(std::wstring_view target) {
    // The thread starts with the first opening: most sessions never need it.
    if (!OpeningThread.Running() && ThreadOpener)
        OpeningThread.Start({.setUp = [] { ThreadApartment.emplace(); },
                             .threadMessage = &Serve,
                             .tearDown = [] { ThreadApartment.reset(); }},
                            StartMilliseconds);
    auto request = std::make_unique<std::wstring>(target);
    if (OpeningThread.Post(OpenRequest, 0, reinterpret_cast<LPARAM>(request.get()))) {
        request.release(); // the opening thread's now
        return;
    }
    Open(request->c_str());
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

void Open(const wchar_t* target, DesktopOpener throughDesktop) {
    if (!throughDesktop(target))
        ShellExecuteW(nullptr, L"open", target, nullptr, nullptr, SW_SHOW);
}

} // namespace Tarn::Windows::Shell
