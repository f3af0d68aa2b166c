#pragma once
// Single-instance guard: a name derived from the executable's path tells a program
// whether another process of the same executable is running in its session. The named
// semaphore of that name is kept for the programs that look for it, but any program can
// create it first; what decides is a sign in the global namespace that only an
// administrator or the system can create (RunningSignName). In the modes other
// than imTerminate the first instance also publishes a small record about itself, which
// a later instance can use to bring the first one forward.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace Tarn::Instances {

enum TInstanceMode : std::uint8_t {
    imTerminate = 0,     // a later instance ends at once
    imActivateOther = 1, // a later instance brings the first forward, then ends
    imReportOnly = 2,    // only report; this and every value above it
};

#pragma pack(push, 1)
// The shared record, exactly as other programs of the family lay it out: packed, little-endian.
struct TAppInfo {
    std::uint8_t Present;     // 1 once published
    std::uint32_t ProcessID;  // the first instance's process
    std::uint64_t MainWindow; // the first instance's main window
};
#pragma pack(pop)
static_assert(sizeof(TAppInfo) == 13);

// How long a later instance waits for the first instance's window to restore itself.
inline constexpr UINT ActivateTimeoutMilliseconds = 5000;

// True when another instance is running; in imTerminate and imActivateOther a true result
// never returns, because the process ends through a normal exit.
bool CheckInstance(TInstanceMode mode, std::int32_t exitCode = 0, bool useExitCode = false);

// Whether the semaphore already existed; throws before CheckInstance has run.
bool IsOtherInstanceRunning();

// Whether the last check could not tell if another instance runs: the sign's name is held
// by something that is not an administrator's sign (any program can create an event of
// that name in the global namespace), or the sign could not be made. Then
// IsOtherInstanceRunning says false, but no sign is held either, so a later launch could
// not find this one: a program that wants one instance should not go on.
bool OtherInstanceUnknown();

// While the last check could not tell, asks the sign again: true once it could tell, with
// IsOtherInstanceRunning saying whether another instance made the sign meanwhile (this
// one then ends: the later holds the sign, and two would take the shortcut), and false
// while the name is still held by something else, or by an instance that is ending.
bool AskTheSignAgain();

// Says on the sign this instance holds, if it holds one, that it is ending: a start made
// from now until the process is gone waits for it to go (within
// EndingWaitMilliseconds) and then runs, rather than end as the second.
void MarkEnding();

// The name derived from this executable's path, cached for the process's life.
std::wstring InstanceName();

// Creates (or, with create false, opens for reading) the shared record; true when mapped.
bool OpenInstanceInfo(bool create);

// The record as the mapped view holds it now, when a view is open.
std::optional<TAppInfo> ReadInstanceInfo();

// Brings the window named in the shared record forward.
void ActivateOther();

void Initialize();
void Finalize();

} // namespace Tarn::Instances
