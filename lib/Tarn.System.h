#pragma once
// Module initialisation and finalisation. Each module acquires what it needs in its
// initialisation and releases it in its finalisation; finalisations run in reverse order
// of initialisation, once, whether the program ends normally or halts from deep inside.

#include <string>

namespace Tarn::System {

using Procedure = void (*)();

// Runs initialize (when given) and remembers finalize (when given) for the shutdown.
void InitializeModule(Procedure initialize, Procedure finalize);

// Runs the remembered finalisations, newest first, each once.
void FinalizeModules();

// The full path of the program's own executable file.
std::wstring ExecutablePath();

// The exit code a normal end of the process reports.
int ExitCode();

// Ends the process through a normal exit: every finalisation runs first.
[[noreturn]] void Halt(int exitCode);

} // namespace Tarn::System
