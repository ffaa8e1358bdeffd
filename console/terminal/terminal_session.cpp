#include "console/terminal/terminal_session.h"

#include <unistd.h>

#include "console/terminal/kitty_keyboard.h"
#include "console/terminal/signals.h"
#include "console/write_all.h"

namespace noimd::terminal {
std::string enter_sequence(const TerminalProfile& profile) {
    // The Linux console has no alternate screen.
    if (profile.linux_console) return "\x1b[?25l";
    return "\x1b[?1049h\x1b[?25l";
}

std::string restore_sequence(const TerminalProfile& profile) {
    std::string bytes;
    // The user's own cursor shape, not the one terminfo names as "normal".
    if (profile.cursor_shapes == CursorShapes::decscusr) bytes += "\x1b[0 q";
    if (profile.cursor_shapes == CursorShapes::linux_console) bytes += "\x1b[?0c";
    bytes += "\x1b[0m\x1b[?25h";
    if (profile.linux_console)
        bytes += "\x1b[H\x1b[2J";
    else
        bytes += "\x1b[?1049l";
    return bytes;
}

TerminalSession::TerminalSession(const TerminalProfile& profile, bool input_is_tty, bool output_is_tty)
    : enter_(enter_sequence(profile)), input_is_tty_(input_is_tty), has_meta_mode_(!profile.linux_console) {
    const int candidate = input_is_tty ? STDIN_FILENO : output_is_tty ? STDOUT_FILENO : -1;
    if (candidate >= 0 && tcgetattr(candidate, &saved_) == 0) tty_fd_ = candidate;
    const std::string restore = restore_sequence(profile);
    // Pushed keyboard flags belong to the alternate screen's stack: pop them
    // before leaving it.
    std::string restore_while_pushed(KittyKeyboard::pop);
    restore_while_pushed += restore;
    signals::prepare_restore(STDOUT_FILENO, restore, restore_while_pushed, tty_fd_, tty_fd_ >= 0 ? &saved_ : nullptr);
}

TerminalSession::~TerminalSession() { give_back(); }

void TerminalSession::take() { console::write_all(STDOUT_FILENO, take_unwritten()); }

std::string TerminalSession::take_unwritten() {
    if (tty_fd_ >= 0) {
        termios raw = saved_;
        raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
        raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        raw.c_cflag |= CS8;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
        // Keys come from this terminal: Ctrl+C, Ctrl+Z and Ctrl+\ are keys.
        // When only the output is the terminal, its keys are no input of
        // ours, so they keep their signal meaning and the pipeline can be
        // interrupted.
        if (input_is_tty_) raw.c_lflag &= ~static_cast<tcflag_t>(ISIG);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(tty_fd_, TCSANOW, &raw);
    }
    signals::rearm();
    std::string enter = enter_;
    if (meta_mode_switched_) enter += MetaMode::on;
    return enter;
}

std::string_view TerminalSession::meta_mode_query() const { return has_meta_mode_ ? MetaMode::query : ""; }

void TerminalSession::mode_reported(int mode, int setting) {
    if (!has_meta_mode_ || mode != MetaMode::number || setting != MetaMode::reset || meta_mode_switched_) return;
    meta_mode_switched_ = true;
    // Armed before the switch, so that a signal in between switches off a
    // mode that is still off, which does no harm.
    signals::prepare_mode_reset(MetaMode::off);
    console::write_all(STDOUT_FILENO, MetaMode::on);
}

void TerminalSession::give_back() { signals::restore_terminal(); }

}  // namespace noimd::terminal
