#pragma once
// The one-job forms' words, written to the console of whoever started Vantle from cmd or
// PowerShell, or to where its output was redirected. Vantle is a windowed program: it has
// no console of its own, and borrows the starter's only to write.
#include <string_view>

namespace ConsoleOutput {

// Attaches to the console of the process that started this one; whether it has one.
// Once, before any text is written.
bool AttachToStarter();

// Whether a console was attached.
bool Attached();

// Writes text and a line end to the standard output (or error), as redirected, or else
// to the attached console; whether all of it was written.
bool Write(std::wstring_view text, bool isError);

} // namespace ConsoleOutput
