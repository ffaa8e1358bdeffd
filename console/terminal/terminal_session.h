#pragma once
// Taking the terminal over and giving it back: raw mode, the alternate
// screen and the keyboard modes on the way in, and a prepared restore string
// (with a kitty keyboard pop in front while flags are pushed) plus the saved
// termios on the way out.
#include <termios.h>

#include <string>

#include "console/terminal/terminal_profile.h"

namespace noimd::terminal {

// The byte strings that enter and leave full-screen mode on this terminal.
std::string enter_sequence(const TerminalProfile& profile);
std::string restore_sequence(const TerminalProfile& profile);

class TerminalSession {
public:
    // `input_is_tty` / `output_is_tty`: what fds 0 and 1 are. Prepares the
    // restore action at once, so that a signal from here on can run it.
    TerminalSession(const TerminalProfile& profile, bool input_is_tty, bool output_is_tty);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Raw mode (TCSANOW, so keys typed during start-up are kept) and the
    // enter sequence. Also used to take the terminal again after a stop.
    void take();
    // The restore string in one write, then the saved termios. Idempotent.
    void give_back();

private:
    std::string enter_;
    int tty_fd_ = -1;  // the terminal whose modes are changed, or -1
    bool input_is_tty_ = false;
    termios saved_{};
};

}  // namespace noimd::terminal
