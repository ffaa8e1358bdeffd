#include "console/terminal/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "failure/fatal_signals.h"
#include "failure/temp_file_cleanup.h"

namespace noimd::terminal::signals {
namespace {

// Everything the handlers touch is prepared before they can run and is
// plain static storage.
char restore_bytes[256];
std::size_t restore_length = 0;
char restore_bytes_while_pushed[256];
std::size_t restore_length_while_pushed = 0;
char mode_reset_bytes[64];
std::size_t mode_reset_length = 0;
volatile sig_atomic_t mode_reset_armed = 0;
volatile sig_atomic_t keyboard_flags_pushed = 0;
volatile sig_atomic_t answer_outstanding = 0;
int restore_out_fd = -1;
int restore_tty_fd = -1;
termios restore_termios{};
bool restore_has_termios = false;
std::atomic<bool> restore_pending{false};

int pipe_fds[2] = {-1, -1};

void write_all(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = write(fd, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

void on_fatal(int number) {
    // A save interrupted between creating its temporary file and renaming
    // it leaves nothing beside the old file.
    failure::remove_published_temp_file();
    restore_terminal();
    // Die of the same signal, as the default action would.
    signal(number, SIG_DFL);
    raise(number);
}

void on_recorded(int number) {
    const int saved_errno = errno;
    const auto byte = static_cast<unsigned char>(number);
    if (pipe_fds[1] >= 0) (void)!write(pipe_fds[1], &byte, 1);
    errno = saved_errno;
}

void set_handler(int number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(number, &action, nullptr);
}

void restore_at_exit() { restore_terminal(); }

[[noreturn]] void restore_on_terminate() {
    restore_terminal();
    std::abort();
}

}  // namespace

bool install() {
    if (pipe(pipe_fds) != 0) return false;
    for (int fd : pipe_fds) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    // Every signal that would end the process gives the terminal back first
    // (one inherited as ignored stays ignored); a fault's handler is reset
    // as it runs, so that the same fault again ends the process at once.
    // Each handler is set in the call that reads what it replaces, with
    // every signal held back meanwhile: one found ignored is ignored again
    // (which drops it, had it come) before any can be delivered.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, &before);
    for (int number : failure::fatal_signals()) {
        // Ignored below in any case.
        if (number == SIGXFSZ || number == SIGPIPE) continue;
        const bool fault = number == SIGSEGV || number == SIGABRT || number == SIGBUS || number == SIGFPE ||
                           number == SIGILL;
        struct sigaction action {};
        action.sa_handler = on_fatal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = fault ? SA_RESETHAND : 0;
        struct sigaction inherited {};
        if (sigaction(number, &action, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
            sigaction(number, &inherited, nullptr);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    for (int number : {SIGWINCH, SIGTSTP, SIGCONT}) set_handler(number, on_recorded, SA_RESTART);
    // A file-size limit makes saving fail (and the program recover) instead
    // of killing the process; a closed output ends the run as a hang-up does.
    set_handler(SIGXFSZ, SIG_IGN, 0);
    set_handler(SIGPIPE, SIG_IGN, 0);
    std::atexit(restore_at_exit);
    std::set_terminate(restore_on_terminate);
    return true;
}

int wake_fd() { return pipe_fds[0]; }

int next_signal() {
    unsigned char byte = 0;
    for (;;) {
        const ssize_t got = read(pipe_fds[0], &byte, 1);
        if (got == 1) return byte;
        if (got < 0 && errno == EINTR) continue;
        return 0;
    }
}

void prepare_restore(int out_fd, std::string_view bytes, std::string_view bytes_while_pushed, int tty_fd,
                     const termios* saved) {
    restore_length = std::min(bytes.size(), sizeof restore_bytes);
    std::memcpy(restore_bytes, bytes.data(), restore_length);
    restore_length_while_pushed = std::min(bytes_while_pushed.size(), sizeof restore_bytes_while_pushed);
    std::memcpy(restore_bytes_while_pushed, bytes_while_pushed.data(), restore_length_while_pushed);
    restore_out_fd = out_fd;
    restore_tty_fd = tty_fd;
    restore_has_termios = saved != nullptr && tty_fd >= 0;
    if (restore_has_termios) restore_termios = *saved;
    restore_pending.store(true);
}

void restore_terminal() {
    if (!restore_pending.exchange(false)) return;
    const int saved_errno = errno;
    char bytes[sizeof mode_reset_bytes + sizeof restore_bytes_while_pushed];
    std::size_t length = 0;
    if (mode_reset_armed) {
        std::memcpy(bytes, mode_reset_bytes, mode_reset_length);
        length = mode_reset_length;
    }
    if (keyboard_flags_pushed) {
        std::memcpy(bytes + length, restore_bytes_while_pushed, restore_length_while_pushed);
        length += restore_length_while_pushed;
    } else {
        std::memcpy(bytes + length, restore_bytes, restore_length);
        length += restore_length;
    }
    write_all(restore_out_fd, bytes, length);
    if (restore_has_termios) {
        if (answer_outstanding) tcflush(restore_tty_fd, TCIFLUSH);
        tcsetattr(restore_tty_fd, TCSANOW, &restore_termios);
    }
    errno = saved_errno;
}

void prepare_mode_reset(std::string_view bytes) {
    mode_reset_armed = 0;
    mode_reset_length = std::min(bytes.size(), sizeof mode_reset_bytes);
    std::memcpy(mode_reset_bytes, bytes.data(), mode_reset_length);
    // A handler that sees the flag sees the bytes.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    mode_reset_armed = 1;
}

void set_keyboard_flags_pushed(bool pushed) { keyboard_flags_pushed = pushed ? 1 : 0; }

void set_answer_outstanding(bool outstanding) { answer_outstanding = outstanding ? 1 : 0; }

void rearm() { restore_pending.store(true); }

// SIGSTOP rather than SIGTSTP's own default: the kernel discards SIGTSTP in
// an orphaned process group (a program started by a non-interactive shell,
// as in a tmux pane), and a stop asked for should be a stop.
void stop_process() { raise(SIGSTOP); }

}  // namespace noimd::terminal::signals
