#pragma once
// Derives the single-instance name from an executable path. Every build of every program
// using Tarn.Instances derives the same name, so the rule stays exactly as it is.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Tarn::Instances {

inline constexpr std::size_t InstanceNameLimit = 100;

std::wstring DeriveInstanceName(std::wstring_view executablePath);

// The sign of a running first instance: a file mapping in the global namespace, which
// outside session 0 only an account with SeCreateGlobalPrivilege (administrators, the
// system, services) can create, so an ordinary program of the session can neither hold
// the name first nor open it. The session's number keeps each session's first instance
// its own.
std::wstring RunningSignName(std::wstring_view instanceName, std::uint32_t session);

// What creating the sign says. created: the call gave a handle; alreadyExisted: it was
// an object that was there before; trustedOwner: that object is owned by Administrators
// or SYSTEM. A new sign makes this the first instance, and an existing one that only an
// administrator or the system can have made says another runs. A refused call (the name
// held by an object of another kind, which any program can create in the global
// namespace, or a mapping this process may not open) or someone else's mapping tells
// nothing: then neither answer can be trusted.
enum class SignAnswer { First, AnotherRuns, CannotTell };
SignAnswer ReadSign(bool created, bool alreadyExisted, bool trustedOwner);

// The sign's one byte: what the first instance says of itself. Only an administrator or
// the system can open the sign, so no ordinary program can write it.
inline constexpr std::uint8_t SignRunning = 0;
inline constexpr std::uint8_t SignEnding = 1; // written as its message loop has ended

// How long a start that finds the sign held by an instance that is ending (Exit, then a
// start at once) waits for that one to be gone, asking again every EndingAskMilliseconds.
inline constexpr std::uint64_t EndingWaitMilliseconds = 5000;
inline constexpr std::uint32_t EndingAskMilliseconds = 50;

// Whether a start asks the sign again after this answer, rather than end as the second:
// another instance holds it, it says it is ending (mark, the sign's byte; none when it
// could not be read), and the time given for that, from the first answer, is not up.
// Any other mark, or none, is an instance that runs.
bool WaitsForTheEndingInstance(SignAnswer answer, std::optional<std::uint8_t> mark, std::uint64_t since,
                               std::uint64_t now);

} // namespace Tarn::Instances
