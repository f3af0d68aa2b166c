#pragma once
// Module initialisation and finalisation. Each module acquires what it needs in its
// initialisation and releases it in its finalisation; finalisations run in reverse order
// of initialisation, once, whether the program ends normally or halts from deep inside.

#include <optional>
#include <string>

namespace Tarn::System {

using Procedure = void (*)();

// Runs initialize (when given) and remembers finalize (when given) for the shutdown.
void InitializeModule(Procedure initialize, Procedure finalize);

// Runs the remembered finalisations, newest first, each once.
void FinalizeModules();

// The full path of the program's own executable file, in its one canonical spelling
// (see CanonicalPath); as the system reports the module when the file cannot be opened.
std::wstring ExecutablePath();

// The one spelling of the file that path names, read from the file itself: letter case,
// short names, junctions and a "\\?\" prefix all come to the same path. Nothing when the
// file cannot be opened.
std::optional<std::wstring> CanonicalPath(const std::wstring& path);

// The system's text for a failure, in the user's language, then its code as the system's
// documentation writes it, in parentheses: "Access is denied. (0x80070005)". The code
// alone where the system has no text for it.
std::wstring DescribeError(long status);

// The exit code a normal end of the process reports.
int ExitCode();

// Ends the process through a normal exit: every finalisation runs first.
[[noreturn]] void Halt(int exitCode);

} // namespace Tarn::System
