#pragma once
// The one-job forms of the command line, carried out before Vantle would start in the
// tray, so they work while another Vantle runs.
#include "CommandLine.h"

namespace Commands {

// Carries out request, which is not Run; returns the process's exit code.
int Carry(const CommandLine::Request& request);

// Asks the Vantle that runs from this executable, when one does, to end through its main
// window, as Exit does, and waits a bounded time for it to go. False when it stayed.
bool EndRunningInstance();

} // namespace Commands
