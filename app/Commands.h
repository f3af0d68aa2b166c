#pragma once
// The one-job forms of the command line, carried out before Vantle would start in the
// tray, so they work while another Vantle runs.
#include "CommandLine.h"

namespace Commands {

// Carries out request, which is not Run; returns the process's exit code.
int Carry(const CommandLine::Request& request);

// Asks each process that runs from this executable, in this session (run as LocalSystem,
// in every session), to end as Exit does, through its exit event (or its main window,
// within the session), waits up to 10 s for each, and then ends one that stayed, whether
// it could be asked or not. False when one could not be ended.
bool EndRunningInstance();

// Whether another elevated process of this session runs this executable file, found in
// the process list (no image on a share is opened): the word on another Vantle when the
// sign that tells one cannot be held. A copy that cannot be asked about its elevation
// does not count.
bool CopyRunsInThisSession();

} // namespace Commands
