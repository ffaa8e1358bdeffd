/*
 * Runs a program on a pseudo-terminal, types to it and collects what it writes. start() sets up
 * the terminal and any pipes, then forks; after that the methods that wait do so through drain(),
 * which reads the output, feeds the model screen and answers device attribute queries, so the
 * program is not held up by a full terminal. Once drain() has set ended_, it only lets time pass.
 * try_exit() records the program's end in exited_ and status_; a process can be reaped only once,
 * so the callers look at exited_ before asking again.
 */
#include "testsupport/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace noimd::testsupport {

// The monotonic clock keeps the deadlines right when the system time is set.
std::int64_t now_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

PtySession::PtySession(const PtyOptions& options) { start(options); }

// Here `environment` is the program's whole environment, not a set of changes to this process's
// own.
PtySession::PtySession(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                       const std::string& directory) {
    PtyOptions options;
    options.argv = argv;
    options.environment = environment;
    options.clean_environment = true;
    options.directory = directory;
    options.answer_device_attributes = true;
    start(options);
}

void PtySession::start(const PtyOptions& options) {
    if (options.argv.empty()) throw std::invalid_argument("PtySession: no program");
    // -1 stands for a descriptor that was not opened; the tests for >= 0 further down rely on it.
    int input[2] = {-1, -1};
    if (options.piped_input && pipe(input) != 0) throw std::runtime_error("PtySession: pipe failed");
    if (options.model_screen) screen_ = std::make_unique<ModelTerminal>(options.rows, options.columns, true);
    answer_queries_ = options.answer_device_attributes;
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
    // Everything the child needs is made before the fork.
    std::vector<char*> args;
    for (const auto& a : options.argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const auto& e : options.environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("PtySession: openpty failed");
    int output[2] = {-1, -1};
    if (options.output == PtyOutput::pipe || options.output == PtyOutput::pipe_without_reader) {
        if (::pipe(output) != 0) throw std::runtime_error("PtySession: pipe failed");
        if (options.output == PtyOutput::pipe_without_reader) {
            // Closed before the fork, so that no process holds a read end: the program's write
            // then meets SIGPIPE or EPIPE.
            close(output[0]);
            output[0] = -1;
        }
    }
    int output_file = -1;
    if (options.output == PtyOutput::file) {
        output_file = open(options.output_file.c_str(), O_WRONLY | O_CLOEXEC);
        if (output_file < 0) throw std::runtime_error("PtySession: cannot open " + options.output_file);
    }
    // The modes the terminal starts with, taken before the program can set
    // its own: read after the fork, they would race with its start-up.
    if (options.keep_terminal) tcgetattr(slave, &modes_at_start_);
    started_us_ = now_us();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("PtySession: fork failed");
    if (pid_ == 0) {
        // The terminal becomes the controlling terminal of a session of its
        // own, and standard input, output and error.
        setsid();
        // Must follow setsid(): only a session leader without a controlling terminal can take one.
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        dup2(slave, STDERR_FILENO);
        // The redirections come after the terminal has been put on all three descriptors, so they
        // replace just input or output and standard error stays on the terminal.
        if (options.piped_input) dup2(input[0], STDIN_FILENO);
        if (output[1] >= 0) dup2(output[1], STDOUT_FILENO);
        if (output_file >= 0) dup2(output_file, STDOUT_FILENO);
        // Nothing else of this process's reaches the program.
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        // Set after the descriptors are closed and kept across exec. The hard limit is lowered
        // too, so a program without privileges cannot raise it again.
        if (options.open_files_limit > 0) {
            const rlimit limit{static_cast<rlim_t>(options.open_files_limit),
                               static_cast<rlim_t>(options.open_files_limit)};
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        // Comes before exec, so a relative program path is looked up from the new directory.
        // Status 126 tells this failure from a failed exec, which gives 127; _exit() keeps the
        // child from flushing output buffers copied from the parent.
        if (chdir(options.directory.c_str()) != 0) _exit(126);
        if (options.clean_environment) {
            execve(args[0], args.data(), env.data());
        } else {
            // "NAME=value" sets a variable and "NAME" alone removes it. Cutting the string at '='
            // changes only the child's copy of the memory, not the caller's options.
            for (char* const* e = env.data(); *e != nullptr; ++e) {
                if (char* equals = std::strchr(*e, '=')) {
                    *equals = '\0';
                    setenv(*e, equals + 1, 1);
                } else {
                    unsetenv(*e);
                }
            }
            execv(args[0], args.data());
        }
        _exit(127);
    }
    if (output_file >= 0) close(output_file);
    // If the parent kept this write end, drain() would not see end of file on the pipe when the
    // program exits.
    if (output[1] >= 0) close(output[1]);
    output_pipe_ = output[0];
    if (options.keep_terminal) {
        slave_ = slave;
    } else {
        // With no slave end open here, reading the master fails once the program and its children
        // have closed theirs, which is how drain() learns of the end.
        close(slave);
    }
    // drain() reads until EAGAIN, and type() turns to reading when the terminal takes no more
    // input; both need a master that does not block.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (options.piped_input) {
        close(input[0]);
        input_ = input[1];
    } else {
        input_ = master_;
    }
}

// A program not yet reaped is killed and waited for, so that no zombie is left; one already reaped
// is not signalled, as its pid may belong to another process by now. input_ may be the same
// descriptor as master_, which must be closed just once.
PtySession::~PtySession() {
    if (!exited_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (input_ != master_ && input_ >= 0) close(input_);
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    if (output_pipe_ >= 0) close(output_pipe_);
}

// Waits up to `timeout_ms` for output, then takes what the terminal has ready. True means that
// more may come, also after a timeout; false means that the terminal has ended.
bool PtySession::drain(int timeout_ms) {
    if (ended_) {
        poll(nullptr, 0, timeout_ms);  // nothing more will come: just let the time pass
        return false;
    }
    pollfd fds[2] = {{master_, POLLIN, 0}, {output_pipe_, POLLIN, 0}};
    // The pipe is left out of the poll when there is none or it has been closed. A timeout and an
    // interrupted wait both return true.
    if (poll(fds, output_pipe_ >= 0 ? 2 : 1, timeout_ms) <= 0) return true;
    if (output_pipe_ >= 0 && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
        char piped[65536];
        const ssize_t n = read(output_pipe_, piped, sizeof piped);
        if (n > 0) piped_output_.append(piped, static_cast<std::size_t>(n));
        if (n == 0) close_output_pipe();  // the program's end of it is closed
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) return true;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            const std::string_view chunk(buffer, static_cast<std::size_t>(n));
            output_.append(chunk);
            last_byte_us_ = now_us();
            if (screen_) screen_->feed(chunk);
            if (answer_queries_ && chunk.find("\x1b[c") != std::string_view::npos) {
                static const char answer[] = "\x1b[?62;22c";
                // Goes to master_, not input_: a terminal's answer arrives on the terminal even
                // when standard input is a pipe.
                if (write(master_, answer, sizeof answer - 1) < 0) { /* the child went away */ }
            }
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        ended_ = true;  // EIO once the program has closed the terminal
        return false;
    }
}

// Carries on after a partial write. When the terminal is full it drains, since a program stuck on
// its own output would not read its input. After end_input() the descriptor is -1, so typing
// returns false.
bool PtySession::type(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(input_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            drain(1);
        } else {
            return false;
        }
    }
    return true;
}

void PtySession::write_bytes(const std::string& bytes) {
    if (!type(bytes)) throw std::runtime_error("write to pty failed");
}

// Reads after each piece of at most 512 bytes, so that echoed output cannot pile up: 1200 bytes go
// as 512, 512 and 176 if each write is taken whole.
void PtySession::write_all_draining(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t chunk = std::min<std::size_t>(512, bytes.size() - done);
        const ssize_t n = write(input_, bytes.data() + done, chunk);
        if (n > 0) done += static_cast<std::size_t>(n);
        drain(n > 0 ? 0 : 1);
    }
}

// Closing a piped input gives the program end of file. When input is the terminal, the master
// stays open for reading and only typing stops.
void PtySession::end_input() {
    if (input_ != master_ && input_ >= 0) close(input_);
    input_ = -1;
}

void PtySession::close_output_pipe() {
    if (output_pipe_ >= 0) close(output_pipe_);
    output_pipe_ = -1;
}

// Needs the slave end kept open by keep_terminal; without it the answer is false. Only the local,
// input and output flags are compared.
bool PtySession::terminal_modes_as_at_start() const {
    termios now{};
    if (slave_ < 0 || tcgetattr(slave_, &now) != 0) return false;
    return now.c_lflag == modes_at_start_.c_lflag && now.c_iflag == modes_at_start_.c_iflag &&
           now.c_oflag == modes_at_start_.c_oflag;
}

// When the size changes, the kernel sends SIGWINCH to the terminal's foreground process group. The
// model screen keeps the size it was made with.
void PtySession::resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::signal(int number) { kill(pid_, number); }

// Discards earlier output, then returns what comes until it pauses. With `quiet_us` 50000 it stops
// 50 ms after the last bytes, or after 200 ms if none came; `limit_us` ends it even while output
// keeps flowing. Bytes on the output pipe do not count as activity.
std::string PtySession::read_until_quiet(std::int64_t quiet_us, std::int64_t limit_us) {
    output_.clear();
    const std::int64_t start = now_us();
    std::int64_t last = start;
    for (;;) {
        const std::size_t before = output_.size();
        drain(1);
        const std::int64_t t = now_us();
        if (output_.size() != before) last = t;
        if (!output_.empty() && t - last >= quiet_us) break;
        if (output_.empty() && t - start >= quiet_us * 4) break;  // nothing came at all
        if (t - start >= limit_us) break;
    }
    return output_;
}

// Looks at `done` before the clock, so a condition that already holds succeeds even with a limit
// of 0.
bool PtySession::read_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const std::int64_t deadline = now_us() + static_cast<std::int64_t>(limit.count()) * 1000;
    while (!done()) {
        if (ended_) return false;
        std::int64_t left_ms = (deadline - now_us()) / 1000;
        if (left_ms <= 0) return done();
        // With the terminal held open here, its output does not end when the
        // program does: `done` is looked at again at least every 50 ms.
        if (slave_ >= 0) left_ms = std::min<std::int64_t>(left_ms, 50);
        // The last read may have brought what `done` waits for, so it is asked once more after the
        // terminal ends.
        if (!drain(static_cast<int>(left_ms))) return done();
    }
    return true;
}

// The condition never holds, so this reads for the whole time however much arrives, and returns
// sooner only if the terminal ends.
void PtySession::read_for(std::chrono::milliseconds quiet) {
    read_until([] { return false; }, quiet);
}

// Does not wait. True means a change was reported: either a stop, which needs WUNTRACED in `flags`
// and leaves exited_ false, or the end, whose status is kept for later calls.
bool PtySession::try_exit(int flags, int& status) {
    const pid_t changed = waitpid(pid_, &status, WNOHANG | flags);
    if (changed != pid_) return false;
    if (WIFSTOPPED(status)) return true;
    exited_ = true;
    status_ = status;
    return true;
}

bool PtySession::stopped() {
    const std::int64_t deadline = now_us() + 5'000'000;
    while (!exited_ && now_us() < deadline) {
        int status = 0;
        // An exit is a change too, so exited_ decides: a program that ends instead of stopping
        // gives false.
        if (try_exit(WUNTRACED, status)) return !exited_;
        drain(10);
    }
    return false;
}

// Returns the raw wait status, to be taken apart with WIFEXITED and the like, or -1 if the program
// is still running.
int PtySession::exit_status(std::int64_t limit_us) {
    if (slave_ >= 0) {
        // The terminal is held open here, so its output never ends: read
        // until the program is gone, then what is still on its way.
        int status = 0;
        read_until([&] { return exited_ || try_exit(0, status); },
                   std::chrono::milliseconds(limit_us / 1000));
        read_for(std::chrono::milliseconds(50));
        return exited_ ? status_ : -1;
    }
    // Reading up to the end of the output comes first and has its own 5 s; `limit_us` starts after
    // it, so a limit of 1 s can take about 6 s.
    read_for(std::chrono::milliseconds(5000));
    const std::int64_t deadline = now_us() + limit_us;
    int status = 0;
    while (!exited_ && now_us() < deadline) {
        if (!try_exit(0, status)) drain(20);
    }
    return exited_ ? status_ : -1;
}

// Gives the status as a shell would: exit code 3 is 3, death by SIGKILL (9) is 137, and -1 means
// still running at the limit. The limit is tested after try_exit(), so the program is looked at
// least once.
int PtySession::wait_exit(std::int64_t limit_us) {
    const std::int64_t start = now_us();
    int status = 0;
    while (!exited_) {
        drain(5);
        try_exit(0, status);
        if (now_us() - start > limit_us) break;
    }
    if (!exited_) return -1;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
}

long PtySession::cpu_ticks() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The second field is the command name in parentheses and may itself hold spaces or ')', so
    // counting starts after the last ')'. What follows is field 3, and fields 14 and 15 are user
    // and system time in clock ticks. Once the process is reaped the file is gone and the result
    // is -1.
    const std::size_t paren = content.rfind(')');
    if (paren == std::string::npos) return -1;
    std::istringstream fields(content.substr(paren + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

namespace {

// Finds the line that starts with `name` and reads the number after it; std::stol skips the blanks
// and stops at the unit, so "VmRSS:   5120 kB" gives 5120. -1 means no such line, as for a process
// that is gone.
long status_field(pid_t pid, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(name, 0) == 0) return std::stol(line.substr(std::strlen(name)));
    }
    return -1;
}

}  // namespace

long PtySession::resident_kib() const { return status_field(pid_, "VmRSS:"); }
long PtySession::peak_resident_kib() const { return status_field(pid_, "VmHWM:"); }

}  // namespace noimd::testsupport
