#include "Tarn.Windows.Shell.h"

#include "Tarn.Com.h"
#include "Tarn.Handles.h"

#include <windows.h>

#include <exdisp.h>
#include <servprov.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

#include <utility>

namespace Tarn::Windows::Shell {

namespace {

bool comInitialized = false;

using UniqueBstr = UniqueHandle<BSTR, SysFreeString>;

VARIANT Empty() {
    VARIANT value;
    VariantInit(&value);
    return value;
}

VARIANT Integer(LONG number) {
    VARIANT value = Empty();
    value.vt = VT_I4;
    value.lVal = number;
    return value;
}

VARIANT Text(const UniqueBstr& text) {
    VARIANT value = Empty();
    value.vt = VT_BSTR;
    value.bstrVal = text.get(); // borrowed: the caller's holder frees it
    return value;
}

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

void Initialize() {
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    comInitialized = SUCCEEDED(result); // S_FALSE too: each success needs its own uninitialise
}

void Finalize() {
    if (std::exchange(comInitialized, false))
        CoUninitialize();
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
