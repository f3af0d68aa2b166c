#include "Tarn.Instances.h"

#include "Tarn.Handles.h"
#include "Tarn.Instances.Naming.h"
#include "Tarn.System.h"
#include "Tarn.Ui.Application.h"
#include "Tarn.Windows.KernelObjects.h"

#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace Tarn::Instances {
namespace {

constexpr wchar_t RecordPrefix[] = L"mem_appinfo_";
constexpr DWORD RecordSize = sizeof(TAppInfo);

void UnmapView(void* view) {
    UnmapViewOfFile(view);
}

using Windows::KernelObjects::KernelHandle;
using MappedView = UniqueHandle<void*, UnmapView>;

std::wstring CachedName;
KernelHandle Semaphore;
bool SemaphoreCreated = false;
bool OtherInstance = false;
KernelHandle Mapping;
MappedView View;
KernelHandle Sign; // this process's sign of a running first instance, while it is one
bool CannotTell = false;

// Any program of the session can create a name first. An object found under it counts
// only when an administrator or the system made it; anything else is a squatter, which
// neither stops this instance nor is read.
bool IsSquatter(HANDLE object) {
    return !Windows::KernelObjects::HasTrustedOwner(object);
}

// The byte of a sign: what the instance that made it says of itself; none when it
// cannot be read.
std::optional<std::uint8_t> MarkOf(HANDLE sign) {
    const MappedView view(MapViewOfFile(sign, FILE_MAP_READ, 0, 0, 1));
    if (!view)
        return std::nullopt;
    return *static_cast<const volatile std::uint8_t*>(view.get());
}

// Whether another first instance of this executable runs in this session, from the sign
// only an administrator or the system can make; this process's own when it is the first.
// mark: the byte of a sign another instance holds.
SignAnswer AskTheSign(std::optional<std::uint8_t>& mark) {
    mark.reset();
    DWORD session = 0;
    Windows::KernelObjects::AdministratorsOnly security;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &session) || !security.get())
        return SignAnswer::CannotTell;
    KernelHandle sign(CreateFileMappingW(INVALID_HANDLE_VALUE, security.get(), PAGE_READWRITE, 0, 1,
                                         RunningSignName(InstanceName(), session).c_str()));
    // Read at once: nothing may call into the system between the create and this.
    const bool existed = sign && GetLastError() == ERROR_ALREADY_EXISTS;
    const SignAnswer answer = ReadSign(static_cast<bool>(sign), existed, existed && !IsSquatter(sign.get()));
    // Only a sign this process made is held: one found goes with the process that made it.
    if (answer == SignAnswer::First)
        Sign = std::move(sign);
    else if (answer == SignAnswer::AnotherRuns)
        mark = MarkOf(sign.get());
    return answer;
}

// Asks the sign, and keeps what it said for IsOtherInstanceRunning and OtherInstanceUnknown.
// At a start, a sign held by an instance that is ending is asked again until that one is
// gone, for a bounded time: a start made right after Exit then runs, rather than end as
// the second. Asked again later, by a running instance, such a sign tells nothing yet.
void TakeTheSignsAnswer(bool starting) {
    std::optional<std::uint8_t> mark;
    SignAnswer answer = AskTheSign(mark);
    const std::uint64_t since = GetTickCount64();
    while (starting && WaitsForTheEndingInstance(answer, mark, since, GetTickCount64())) {
        Sleep(EndingAskMilliseconds);
        answer = AskTheSign(mark);
    }
    if (!starting && answer == SignAnswer::AnotherRuns && mark == SignEnding)
        answer = SignAnswer::CannotTell;
    OtherInstance = answer == SignAnswer::AnotherRuns;
    CannotTell = answer == SignAnswer::CannotTell;
}

void CreateInstanceSemaphore() {
    Windows::KernelObjects::AdministratorsOnly security;
    Semaphore.reset(CreateSemaphoreW(security.get(), 0, 1, InstanceName().c_str()));
    const bool found = Semaphore && GetLastError() == ERROR_ALREADY_EXISTS;
    SemaphoreCreated = true;
    if (found && IsSquatter(Semaphore.get()))
        Semaphore.reset(); // another program's: not kept alive by this one
    // Whether the name existed tells nothing: any program can create it first, or create
    // it fresh the moment after a squatter let it go.
    TakeTheSignsAnswer(true);
}

void Publish() {
    auto* record = static_cast<std::byte*>(View.get());
    const std::uint8_t present = 1;
    const std::uint32_t processId = GetCurrentProcessId();
    const auto mainWindow =
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(Ui::Application.Handle()));
    std::memcpy(record + offsetof(TAppInfo, Present), &present, sizeof present);
    std::memcpy(record + offsetof(TAppInfo, ProcessID), &processId, sizeof processId);
    std::memcpy(record + offsetof(TAppInfo, MainWindow), &mainWindow, sizeof mainWindow);
}

} // namespace

std::wstring InstanceName() {
    if (CachedName.empty())
        CachedName = DeriveInstanceName(System::ExecutablePath());
    return CachedName;
}

bool IsOtherInstanceRunning() {
    if (!SemaphoreCreated)
        throw Fault("Semaphore is not created.");
    return OtherInstance;
}

bool OtherInstanceUnknown() {
    return CannotTell;
}

void MarkEnding() {
    if (!Sign)
        return;
    const MappedView view(MapViewOfFile(Sign.get(), FILE_MAP_WRITE, 0, 0, 1));
    if (view)
        *static_cast<volatile std::uint8_t*>(view.get()) = SignEnding;
}

bool AskTheSignAgain() {
    if (!CannotTell)
        return true;
    TakeTheSignsAnswer(false);
    return !CannotTell;
}

bool OpenInstanceInfo(bool create) {
    const std::wstring name = RecordPrefix + InstanceName();
    if (create) {
        Windows::KernelObjects::AdministratorsOnly security;
        HANDLE created = CreateFileMappingW(INVALID_HANDLE_VALUE, security.get(), PAGE_READWRITE, 0,
                                            RecordSize, name.c_str());
        const bool found = created && GetLastError() == ERROR_ALREADY_EXISTS;
        Mapping.reset(created);
        if (found && IsSquatter(Mapping.get()))
            Mapping.reset(); // someone else's record: neither written nor read
        if (Mapping)
            View.reset(MapViewOfFile(Mapping.get(), FILE_MAP_WRITE, 0, 0, RecordSize));
    } else {
        Mapping.reset(OpenFileMappingW(FILE_MAP_READ | READ_CONTROL, FALSE, name.c_str()));
        if (Mapping && IsSquatter(Mapping.get()))
            Mapping.reset();
        if (Mapping)
            View.reset(MapViewOfFile(Mapping.get(), FILE_MAP_READ, 0, 0, RecordSize));
    }
    return static_cast<bool>(View);
}

std::optional<TAppInfo> ReadInstanceInfo() {
    if (!Mapping || !View)
        return std::nullopt;
    TAppInfo info;
    std::memcpy(&info, View.get(), sizeof info);
    return info;
}

void ActivateOther() {
    const std::optional<TAppInfo> info = ReadInstanceInfo();
    if (!info)
        return;
    HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(info->MainWindow));
    DWORD_PTR result = 0;
    // A first instance that does not answer is left alone: the rest would wait on it too.
    if (!SendMessageTimeoutW(window, WM_SYSCOMMAND, SC_RESTORE, 0, SMTO_ABORTIFHUNG,
                             ActivateTimeoutMilliseconds, &result))
        return;
    SetForegroundWindow(window);
    SetActiveWindow(window);
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
    RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_INVALIDATE);
}

bool CheckInstance(TInstanceMode mode, std::int32_t exitCode, bool useExitCode) {
    CreateInstanceSemaphore();
    if (mode != imTerminate) {
        if (OpenInstanceInfo(!OtherInstance) && !OtherInstance)
            Publish();
    }
    const bool result = IsOtherInstanceRunning();
    if (result && mode <= imActivateOther) {
        if (mode == imActivateOther)
            ActivateOther();
        System::Halt(useExitCode ? exitCode : System::ExitCode());
    }
    return result;
}

void Initialize() {}

void Finalize() {
    if (SemaphoreCreated) {
        SemaphoreCreated = false;
        OtherInstance = false;
        Semaphore.reset();
    }
    if (View && Mapping) {
        View.reset();
        Mapping.reset();
    }
    Sign.reset();
    CannotTell = false;
    CachedName.clear();
}

} // namespace Tarn::Instances
