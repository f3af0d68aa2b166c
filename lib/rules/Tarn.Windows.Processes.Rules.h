#pragma once
// Whether a process runs elevated, from what asking its token gave; no system call.
#include <cstdint>

namespace Tarn::Windows::Processes {

// What asking a process about its token's elevation gave, step by step: the process
// opened (with no more than the right to query limited information), its token opened
// for query, TokenElevation answered with returnedBytes, and the TokenIsElevated read.
struct ElevationReading {
    bool processOpened = false;
    bool tokenOpened = false;
    bool answered = false;
    std::uint32_t returnedBytes = 0;
    std::uint32_t tokenIsElevated = 0;
};

// The size of the platform's TOKEN_ELEVATION, checked against its header where it is read.
inline constexpr std::uint32_t TokenElevationBytes = 4;

// Elevated only when every step answered, in full, and the answer is yes: a process that
// cannot be asked, or answers short, counts as not elevated.
bool RunsElevated(const ElevationReading& reading);

} // namespace Tarn::Windows::Processes
