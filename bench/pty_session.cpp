/*
 * Runs a program on a pseudo-terminal and measures its output, timing and resource use. The
 * constructor forks the child and makes the master end non-blocking, which drain relies on to
 * empty it and return. Whatever drain reads collects in pending_, which read_until_quiet clears on
 * entry, so output taken in earlier by a write or a wait is not in its result. wait_exit reaps the
 * child and sets exited_, after which the destructor no longer signals the pid.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace bench {

std::int64_t now_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

PtySession::PtySession(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                       const std::string& directory) {
    winsize size{};
    size.ws_row = 30;
    size.ws_col = 80;
    // Taken before the fork, so times measured from here include creating the process and its
    // exec.
    started_us_ = now_us();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    // The child leaves only through execve or _exit, which skips the exit handlers and stdio
    // buffers copied from the parent. Codes 126 and 127 reach the caller through wait_exit.
    if (pid_ == 0) {
        if (chdir(directory.c_str()) != 0) _exit(126);
        std::vector<char*> args, env;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : environment) env.push_back(const_cast<char*>(e.c_str()));
        env.push_back(nullptr);
        execve(args[0], args.data(), env.data());
        _exit(127);
    }
    // Without O_NONBLOCK the read loop in drain would block once the terminal is empty.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
    if (!exited_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

// Waits up to timeout_ms for the first bytes, then reads until none are left; 0 only takes what is
// already there.
void PtySession::drain(int timeout_ms) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, timeout_ms) <= 0) return;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            const std::string_view chunk(buffer, static_cast<std::size_t>(n));
            pending_.append(chunk);
            last_byte_us_ = now_us();
            // Answer a primary device-attributes query as an xterm would,
            // so that a program waiting for the answer is not held up.
            if (chunk.find("\x1b[c") != std::string_view::npos) {
                static const char answer[] = "\x1b[?62;22c";
                if (write(master_, answer, sizeof answer - 1) < 0) { /* the child went away */ }
            }
            continue;
        }
        return;  // EAGAIN, or EIO once the child has gone
    }
}

void PtySession::write_bytes(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A full terminal gives EAGAIN. Draining then also frees a child that is stuck writing and
        // so not reading its input.
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            throw std::runtime_error("write to pty failed");
        } else {
            drain(1);
        }
    }
}

void PtySession::resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::write_all_draining(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Small pieces with a drain after each keep the child's output moving: 1300 bytes go as
        // 512, 512 and 276 if each write is taken whole.
        std::size_t chunk = std::min<std::size_t>(512, bytes.size() - done);
        ssize_t n = write(master_, bytes.data() + done, chunk);
        if (n > 0) done += static_cast<std::size_t>(n);
        drain(n > 0 ? 0 : 1);
    }
}

std::string PtySession::read_until_quiet(std::int64_t quiet_us, std::int64_t limit_us) {
    pending_.clear();
    const std::int64_t start = now_us();
    std::int64_t last = start;
    for (;;) {
        std::size_t before = pending_.size();
        drain(1);
        std::int64_t t = now_us();
        if (pending_.size() != before) last = t;
        if (!pending_.empty() && t - last >= quiet_us) break;
        // With quiet_us at 50,000, a silent program is given 200,000 us to start answering.
        if (pending_.empty() && t - start >= quiet_us * 4) break;  // nothing came at all
        if (t - start >= limit_us) break;
    }
    return pending_;
}

// Draining matters here, since a child blocked on a full terminal would never exit. If the limit
// passes first, the result is still -1.
int PtySession::wait_exit(std::int64_t limit_us) {
    const std::int64_t start = now_us();
    while (!exited_) {
        drain(5);
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            // Death by a signal is reported as the shell does: SIGKILL (9) gives 137.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (now_us() - start > limit_us) break;
    }
    return status_;
}

long PtySession::cpu_ticks() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The program name in parentheses may itself hold spaces or ')', so fields are counted from
    // the last one; the next is field 3. Once the child is reaped its entry is gone and the result
    // is -1.
    std::size_t paren = content.rfind(')');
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

static long status_field(pid_t pid, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        // The name includes its colon, and stol skips the blanks before the number and stops at
        // the unit.
        if (line.rfind(name, 0) == 0) return std::stol(line.substr(std::strlen(name)));
    }
    return -1;
}

long PtySession::resident_kib() const { return status_field(pid_, "VmRSS:"); }
long PtySession::peak_resident_kib() const { return status_field(pid_, "VmHWM:"); }

}  // namespace bench
