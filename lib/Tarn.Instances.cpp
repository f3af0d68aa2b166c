#include "Tarn.Instances.h"

#include "Tarn.Handles.h"
#include "Tarn.Instances.Naming.h"
#include "Tarn.System.h"
#include "Tarn.Ui.Application.h"
#include "Tarn.Windows.KernelObjects.h"
#include "Tarn.Windows.Processes.h"

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Tarn::Instances {
namespace {

constexpr wchar_t RecordPrefix[] = L"mem_appinfo_";
constexpr DWORD RecordSize = sizeof(TAppInfo);

void UnmapView(void* view) { UnmapViewOfFile(view); }

using Windows::KernelObjects::KernelHandle;
using MappedView = UniqueHandle<void*, UnmapView>;

std::wstring CachedName;
KernelHandle Semaphore;
bool SemaphoreCreated = false;
bool OtherInstance = false;
KernelHandle Mapping;
MappedView View;
KernelHandle CheckMark;

// Any program of the session can create a name first. An object found under it counts
// only when an administrator or the system made it; anything else is a squatter, which
// neither stops this instance nor is read.
bool IsSquatter(HANDLE object) { return !Windows::KernelObjects::HasTrustedOwner(object); }

ULONGLONG StartTime(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return ~0ULL;
    return (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// Whether the other process started before this one; the lower id breaks a tie.
bool StartedBefore(HANDLE other, DWORD otherId) {
    const ULONGLONG theirs = StartTime(other);
    const ULONGLONG ours = StartTime(GetCurrentProcess());
    return theirs < ours || (theirs == ours && otherId < GetCurrentProcessId());
}

// Each process that makes the instance check says so under a name of its own, so that
// the running processes tell the program's copies from one-job forms of the same file,
// which never make the check.
std::wstring CheckMarkName(DWORD processId) { return InstanceName() + L".Checked." + std::to_wstring(processId); }

bool MadeTheCheck(DWORD processId) {
    const KernelHandle mark(OpenEventW(SYNCHRONIZE | READ_CONTROL, FALSE, CheckMarkName(processId).c_str()));
    return mark && !IsSquatter(mark.get());
}

void CreateInstanceSemaphore() {
    Windows::KernelObjects::AdministratorsOnly security;
    CheckMark.reset(CreateEventW(security.get(), TRUE, FALSE, CheckMarkName(GetCurrentProcessId()).c_str()));
    Semaphore.reset(CreateSemaphoreW(security.get(), 0, 1, InstanceName().c_str()));
    // Read at once: nothing may call into the system between the create and this.
    const DWORD error = GetLastError();
    SemaphoreCreated = true;
    const bool found = Semaphore && error == ERROR_ALREADY_EXISTS;
    if (found && !IsSquatter(Semaphore.get())) {
        OtherInstance = true;
        return;
    }
    if (Semaphore && !found) {
        OtherInstance = false;
        return;
    }
    // Refused, or held by another program: the name tells nothing, the running processes
    // of this session do (another user's copy of the same file is no concern of this
    // one), those that made this check. Only one started earlier counts, so launches at
    // the same moment keep one.
    Semaphore.reset();
    OtherInstance = false;
    DWORD ownSession = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &ownSession);
    for (const auto& other : Windows::Processes::OthersRunning(System::ExecutablePath(), 0)) {
        DWORD theirSession = 0;
        if (ProcessIdToSessionId(other.id, &theirSession) && theirSession == ownSession && MadeTheCheck(other.id))
            OtherInstance = OtherInstance || StartedBefore(other.handle.get(), other.id);
    }
}

void Publish() {
    auto* record = static_cast<std::byte*>(View.get());
    const std::uint8_t present = 1;
    const std::uint32_t processId = GetCurrentProcessId();
    const auto mainWindow = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(Ui::Application.Handle()));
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
        throw std::logic_error("Semaphore is not created.");
    return OtherInstance;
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
    if (!SendMessageTimeoutW(window, WM_SYSCOMMAND, SC_RESTORE, 0, SMTO_ABORTIFHUNG, ActivateTimeoutMilliseconds,
                             &result))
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

bool TakeNameAgain() {
    if (!SemaphoreCreated || Semaphore)
        return true; // no check made, or the name is this instance's
    Windows::KernelObjects::AdministratorsOnly security;
    KernelHandle taken(CreateSemaphoreW(security.get(), 0, 1, InstanceName().c_str()));
    // Only a name this instance made is its own; one found is still someone else's.
    if (taken && GetLastError() != ERROR_ALREADY_EXISTS)
        Semaphore = std::move(taken);
    return static_cast<bool>(Semaphore);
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
    CheckMark.reset();
    CachedName.clear();
}

} // namespace Tarn::Instances
