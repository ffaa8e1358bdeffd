#pragma once
// Signal dispositions for the terminal's lifetime. Fatal signals give the
// terminal back with async-signal-safe calls only and die as they would have;
// job-control and resize signals only write their number to a self-pipe that
// the input wait watches.
#include <termios.h>

#include <string_view>

namespace noimd::terminal::signals {

// Creates the self-pipe and installs every handler; call before terminfo is
// set up, so that nothing else claims the signals. Also registers the atexit
// and terminate back-ups. False (errno set, nothing installed) when the pipe
// cannot be created.
bool install();

// The read end of the self-pipe, to poll beside the input.
int wake_fd();
// The next recorded signal number, or 0 when none is waiting.
int next_signal();

// Prepares the one restore action: `bytes` written to `out_fd` in a single
// write(), then `saved` applied to `tty_fd` (when tty_fd >= 0). Arms it.
// `bytes_while_pushed` replaces `bytes` while keyboard flags are pushed, so
// that they are popped before the alternate screen is left.
void prepare_restore(int out_fd, std::string_view bytes, std::string_view bytes_while_pushed, int tty_fd,
                     const termios* saved);
// Bytes that undo a mode switched on after start-up (copied, then armed):
// from then on restoring writes them in front of the rest, in the same write().
void prepare_mode_reset(std::string_view bytes);
// Whether the terminal holds pushed keyboard flags right now.
void set_keyboard_flags_pushed(bool pushed);
// Whether an answer the terminal owes us may still arrive: restoring then
// discards pending input, so that the shell never reads it.
void set_answer_outstanding(bool outstanding);
// Runs the restore action once; later calls do nothing until rearm().
// Async-signal-safe.
void restore_terminal();
// The terminal was taken again (after a stop): restoring is due once more.
void rearm();

// Stops the process (the terminal must already be given back); returns once
// the process is continued.
void stop_process();

}  // namespace noimd::terminal::signals
