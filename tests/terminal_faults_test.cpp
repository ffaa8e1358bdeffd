// The real program on a pseudo-terminal when the terminal side goes wrong:
// output that cannot be written, no file descriptors left for the signal
// pipe, a window far larger than any screen. The test holds the terminal's
// master side; the program's standard error goes to the terminal too, as in
// a shell, so a message shows where the user would read it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::string_view enter_alternate_screen = "\x1b[?1049h";
constexpr std::string_view f7 = "\x1b[18~";

enum class Output {
    terminal,      // standard output is the terminal, as usual
    full_disk,     // /dev/full: every write fails with ENOSPC
    no_reader,     // a pipe whose reading end is closed before the start
    early_reader,  // a pipe whose reader takes the first frame and goes
};

struct Setup {
    Output output = Output::terminal;
    rlim_t open_files = 0;  // RLIMIT_NOFILE for the program; 0: unchanged
    const char* term = "xterm-256color";
};

class Program {
public:
    explicit Program(const Setup& setup) {
        char pattern[] = "/tmp/noimd_faults.XXXXXX";
        directory_ = mkdtemp(pattern);
        winsize size{};
        size.ws_row = 30;
        size.ws_col = 80;
        int slave = -1;
        if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
            ADD_FAILURE() << "openpty failed";
            return;
        }
        // Kept open here, so the terminal's modes can be read after the
        // program has ended.
        slave_ = slave;
        int pipe_fds[2] = {-1, -1};
        if (setup.output == Output::no_reader || setup.output == Output::early_reader) {
            if (pipe(pipe_fds) != 0) ADD_FAILURE() << "pipe failed";
            if (setup.output == Output::no_reader) close(pipe_fds[0]), pipe_fds[0] = -1;
        }
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
            dup2(slave, STDIN_FILENO);
            dup2(slave, STDERR_FILENO);
            if (setup.output == Output::terminal) dup2(slave, STDOUT_FILENO);
            if (setup.output == Output::full_disk) {
                const int full = open("/dev/full", O_WRONLY);
                dup2(full, STDOUT_FILENO);
                close(full);
            }
            if (pipe_fds[1] >= 0) dup2(pipe_fds[1], STDOUT_FILENO);
            for (int fd = 3; fd < 1024; ++fd) close(fd);
            if (chdir(directory_.c_str()) != 0) _exit(126);
            setenv("TERM", setup.term, 1);
            setenv("LANG", "C.UTF-8", 1);
            for (const char* name : {"LC_ALL", "LC_CTYPE", "COLORTERM", "STY", "TMUX"}) unsetenv(name);
            if (setup.open_files > 0) {
                const rlimit limit{setup.open_files, setup.open_files};
                setrlimit(RLIMIT_NOFILE, &limit);
            }
            execl(NOIMD_BINARY, NOIMD_BINARY, static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pipe_fds[1] >= 0) close(pipe_fds[1]);
        pipe_reader_ = pipe_fds[0];
        tcgetattr(slave_, &modes_at_start_);
    }

    ~Program() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {master_, slave_, pipe_reader_})
            if (fd >= 0) close(fd);
        std::filesystem::remove_all(directory_);
    }

    void type(std::string_view bytes) {
        if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            ADD_FAILURE() << "write to the terminal failed";
    }

    void resize(int rows, int columns) {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        ioctl(master_, TIOCSWINSZ, &size);
    }

    // Reads the terminal (and the pipe, if any) until `done` holds or
    // `limit` has passed; whether `done` holds.
    bool read_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 10000ms) {
        const auto deadline = Clock::now() + limit;
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return done();
            pollfd fds[2] = {{master_, POLLIN, 0}, {pipe_reader_, POLLIN, 0}};
            if (poll(fds, pipe_reader_ >= 0 ? 2 : 1, static_cast<int>(std::min<long>(left.count(), 50))) <= 0)
                continue;
            for (int i = 0; i < 2; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
                char bytes[65536];
                const ssize_t got = read(fds[i].fd, bytes, sizeof bytes);
                if (got <= 0) continue;
                std::string& into = i == 0 ? terminal_ : piped_;
                into.append(bytes, static_cast<std::size_t>(got));
            }
        }
        return true;
    }

    bool terminal_shows(std::string_view text) {
        return read_until([&] { return terminal_.find(text) != std::string::npos; });
    }
    bool pipe_shows(std::string_view text) {
        return read_until([&] { return piped_.find(text) != std::string::npos; });
    }

    void close_pipe_reader() {
        close(pipe_reader_);
        pipe_reader_ = -1;
    }

    // Waits for the end, reading all the while; the wait status, or -1.
    int exit_status(std::chrono::milliseconds limit = 10000ms) {
        int status = -1;
        read_until(
            [&] {
                if (!exited_ && wait4(pid_, &status_, WNOHANG, &usage_) == pid_) exited_ = true;
                return exited_;
            },
            limit);
        // Whatever is still on its way.
        read_until([] { return false; }, 50ms);
        if (exited_) status = status_;
        return status;
    }

    // The terminal's modes are those it had before the program started.
    bool modes_restored() const {
        termios now{};
        tcgetattr(slave_, &now);
        return now.c_lflag == modes_at_start_.c_lflag && now.c_iflag == modes_at_start_.c_iflag &&
               now.c_oflag == modes_at_start_.c_oflag;
    }

    const std::string& terminal() const { return terminal_; }
    const std::filesystem::path& directory() const { return directory_; }

private:
    std::filesystem::path directory_;
    pid_t pid_ = -1;
    int master_ = -1;
    int slave_ = -1;
    int pipe_reader_ = -1;
    bool exited_ = false;
    int status_ = 0;
    rusage usage_{};
    termios modes_at_start_{};
    std::string terminal_;
    std::string piped_;
};

bool exited_with(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

// Output that cannot be written ends the program with status 1 and one line
// on standard error, nothing saved. The terminal's modes are given back
// first: the line arrives with output processing on again (LF sent as CR
// LF), which it would not be in raw mode.
TEST(TerminalFaults, OutputThatCannotBeWritten) {
    const struct {
        const char* name;
        Output output;
        const char* reason;
    } rows[] = {
        {"standard output on /dev/full", Output::full_disk, "No space left on device"},
        {"a pipe with no reader", Output::no_reader, "Broken pipe"},
        {"a pipe whose reader went after the first frame", Output::early_reader, "Broken pipe"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Program program({row.output});
        if (row.output == Output::early_reader) {
            ASSERT_TRUE(program.pipe_shows("NF measurement"));
            program.close_pipe_reader();
            program.type("2");  // the next frame finds no reader
        }
        const int status = program.exit_status();
        EXPECT_TRUE(exited_with(status, 1)) << status;
        const std::string message = std::string("noimd: cannot write to standard output: ") + row.reason + "\r\n";
        EXPECT_EQ(program.terminal(), message);
        EXPECT_TRUE(program.modes_restored());
        EXPECT_FALSE(std::filesystem::exists(program.directory() / "noimd.dat"));
    }
}

// With no descriptors left for the signal pipe the program refuses to start:
// the terminal is not taken, and the message says why.
TEST(TerminalFaults, NoDescriptorsForTheSignalPipe) {
    Program program({Output::terminal, 4});
    const int status = program.exit_status();
    EXPECT_TRUE(exited_with(status, 1)) << status;
    EXPECT_EQ(program.terminal(), "noimd: cannot create the pipe for signals: Too many open files\r\n");
    EXPECT_EQ(program.terminal().find(enter_alternate_screen), std::string::npos);
    EXPECT_TRUE(program.modes_restored());
}

// A window of 65535 x 65535 on a terminal whose erase does not take the
// background colour: the area beyond 80 x 30 is filled with blanks, as far
// as 4096 x 4096 and no further, and the program goes on as usual.
TEST(TerminalFaults, HugeWindowIsFilledUpTo4096Square) {
    Program program({Output::terminal, 0, "screen"});
    ASSERT_TRUE(program.terminal_shows("NF measurement"));
    program.resize(65535, 65535);
    // The repaint ends with the main screen's last row, the key bar.
    const std::size_t marker = program.terminal().size();
    ASSERT_TRUE(program.read_until([&] { return program.terminal().find("QELTA", marker) != std::string::npos; },
                                   60000ms));
    const std::size_t repaint = program.terminal().size() - marker;
    EXPECT_GE(repaint, std::size_t{4096} * 4096);
    EXPECT_LT(repaint, std::size_t{4096} * 4096 + 4096 * 16 + 8192) << "more than a 4096 x 4096 fill";
    program.type("2");
    ASSERT_TRUE(program.read_until([&] { return program.terminal().find("--------------------", marker) != std::string::npos; }));
    program.type(f7);
    EXPECT_TRUE(exited_with(program.exit_status(60000ms), 0));
    EXPECT_TRUE(std::filesystem::exists(program.directory() / "noimd.dat"));
}

// Below 80 x 30 the notice is wrapped over the rows there are: at 20 x 3
// both sizes stay readable.
TEST(TerminalFaults, SmallWindowNoticeWrapped) {
    Program program({Output::terminal});
    ASSERT_TRUE(program.terminal_shows("NF measurement"));
    const std::size_t marker = program.terminal().size();
    program.resize(3, 20);
    ASSERT_TRUE(program.read_until([&] { return program.terminal().find("20 x 3", marker) != std::string::npos; }));
    const std::string shown = program.terminal().substr(marker);
    for (const char* line : {"\x1b[Hnoimd needs 80 x 30;", "\x1b[2Hthis terminal is", "\x1b[3H20 x 3"})
        EXPECT_NE(shown.find(line), std::string::npos) << line;
    program.resize(30, 80);
    ASSERT_TRUE(program.read_until([&] { return program.terminal().find("NF measurement", marker) != std::string::npos; }));
    program.type(f7);
    EXPECT_TRUE(exited_with(program.exit_status(), 0));
}

}  // namespace
