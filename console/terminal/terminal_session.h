#pragma once
// Taking the terminal over and giving it back: raw mode, the alternate
// screen and the keyboard modes on the way in, and a prepared restore string
// (with a kitty keyboard pop in front while flags are pushed) plus the saved
// termios on the way out.
#include <termios.h>

#include <string>
#include <string_view>

#include "console/terminal/terminal_profile.h"

namespace noimd::terminal {

// The byte strings that enter and leave full-screen mode on this terminal.
std::string enter_sequence(const TerminalProfile& profile);
std::string restore_sequence(const TerminalProfile& profile);

// xterm's meta-sends-escape mode: Alt+key as ESC and the key, not as the key
// with its eighth bit set. The user may have it on or off by choice, so the
// terminal is asked first (DECRQM, answered among the start-up queries); it
// is switched on only where the answer says it is off, and then switched off
// again on the way out. Without an answer it is left as it is.
struct MetaMode {
    static constexpr std::string_view query = "\x1b[?1036$p";
    static constexpr std::string_view on = "\x1b[?1036h";
    static constexpr std::string_view off = "\x1b[?1036l";
    static constexpr int number = 1036;
    static constexpr int reset = 2;
};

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
    // The same, with the enter sequence handed back instead of written, for
    // the caller to write in front of what follows (at the start: the first
    // frame, in one write).
    std::string take_unwritten();
    // The restore string in one write, then the saved termios. Idempotent.
    void give_back();

    // The query for the meta mode to send among the start-up queries, or
    // nothing where the terminal has no such mode.
    std::string_view meta_mode_query() const;
    // The terminal's answer about a private mode: an answer that the meta
    // mode is off switches it on, and arms switching it off at the end.
    void mode_reported(int mode, int setting);

private:
    std::string enter_;
    int tty_fd_ = -1;  // the terminal whose modes are changed, or -1
    bool input_is_tty_ = false;
    bool has_meta_mode_ = false;
    bool meta_mode_switched_ = false;  // on by us, to be switched off again
    termios saved_{};
};

}  // namespace noimd::terminal
