#pragma once
// The signals that end the process by default, for the handlers that clean
// up before it ends (the temporary file of a save, the terminal's modes).
#include <vector>

namespace noimd::failure {

// Every signal whose default action ends the process and that a handler can
// catch, on this system: the terminal's and the job's (HUP, INT, QUIT, TERM),
// the program's own faults (ILL, TRAP, ABRT, BUS, FPE, SEGV, SYS), the
// timers and limits (ALRM, VTALRM, PROF, XCPU, XFSZ), the user's (USR1,
// USR2), PIPE, IO, STKFLT and PWR where they exist, and every real-time
// signal the C library leaves to programs. SIGKILL and SIGSTOP cannot be
// caught.
std::vector<int> fatal_signals();

// Whether the disposition `number` came with is "ignored": a handler for it
// would end, at the signal, a process its parent meant to go on.
bool inherited_as_ignored(int number);

}  // namespace noimd::failure
