#pragma once
// The holders of the system's handles whose invalid value or close function is not the
// usual one.
#include "Tarn.Handles.h"

#include <windows.h>

namespace Tarn::Windows {

inline HANDLE InvalidHandleValue() noexcept {
    return INVALID_HANDLE_VALUE;
}

// A handle from CreateFile or CreateToolhelp32Snapshot, which fail with
// INVALID_HANDLE_VALUE, not null; the handles of OpenProcess, CreateEvent and the like,
// which fail with null, are UniqueHandle<HANDLE, CloseHandle>.
using FileHandle = UniqueHandle<HANDLE, CloseHandle, InvalidHandleValue>;

// What the system allocated for an answer (a SID, a security descriptor, a text), freed
// with LocalFree; T as the call fills it, so put() fits its out parameter.
template <typename T> using LocalMemory = UniqueHandle<T, LocalFree>;

} // namespace Tarn::Windows
