#pragma once
// A program running on the slave side of a pseudo-terminal, for tests and
// the benchmark: what it writes is read back (and, if asked, followed on a
// model terminal), keys are typed into it, its stops, exit and /proc
// figures are watched.
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "testsupport/model_terminal.h"

namespace noimd::testsupport {

std::int64_t now_us();

// Where the program's standard output goes.
enum class PtyOutput {
    terminal,            // the terminal, as usual
    file,                // `output_file`, opened for writing (/dev/full, say)
    pipe,                // a pipe read here, apart from the terminal
    pipe_without_reader  // a pipe whose reading end is closed before the start
};

struct PtyOptions {
    std::vector<std::string> argv;  // argv[0] is the program's path
    // "NAME=value" sets a variable, "NAME" alone removes it. Applied to the
    // inherited environment, or with `clean_environment` to an empty one.
    std::vector<std::string> environment;
    bool clean_environment = false;
    std::string directory;  // the program's working directory
    int rows = 30, columns = 80;
    // Standard input a pipe of its own instead of the terminal.
    bool piped_input = false;
    // Answer a primary device-attributes query as an xterm would, so that a
    // program waiting for the answer is not held up.
    bool answer_device_attributes = false;
    // Follow the output on a ModelTerminal of rows x columns (with bce).
    bool model_screen = false;
    // Standard output (standard error stays on the terminal, as in a shell).
    PtyOutput output = PtyOutput::terminal;
    std::string output_file;  // for PtyOutput::file
    // RLIMIT_NOFILE for the program (soft and hard); 0 leaves it as it is.
    long open_files_limit = 0;
    // Hold the terminal's slave side open here too, so that its modes can
    // still be read after the program has ended. The output then never
    // ends of itself: exit_status() stops reading at the program's exit.
    bool keep_terminal = false;
};

class PtySession {
public:
    explicit PtySession(const PtyOptions& options);
    // The benchmark's form: a clean environment, the queries answered.
    PtySession(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::string& directory);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    std::int64_t started_us() const { return started_us_; }
    pid_t pid() const { return pid_; }

    // Types `bytes` into the program's input (the terminal or the pipe),
    // reading its output meanwhile; false when the input is gone.
    bool type(std::string_view bytes);
    // As type(); a failed write throws.
    void write_bytes(const std::string& bytes);
    // Writes everything in chunks while draining the output, so neither
    // side blocks.
    void write_all_draining(const std::string& bytes);
    // Closes the pipe of `piped_input` (or the terminal's input side).
    void end_input();
    // Closes the reading end of the PtyOutput::pipe: the program's next
    // write to standard output finds no reader.
    void close_output_pipe();
    void signal(int number);
    // Sets the terminal's size, as a window being resized does (SIGWINCH).
    void resize(int rows, int columns);

    // Forgets the output read so far, then reads until nothing has arrived
    // for `quiet_us`, or until `limit_us` passed. Returns the bytes;
    // last_byte_us is when the last one came.
    std::string read_until_quiet(std::int64_t quiet_us, std::int64_t limit_us = 10'000'000);
    std::int64_t last_byte_us() const { return last_byte_us_; }
    // Reads the output until `done` holds (true) or `limit` has passed or
    // the output has ended (then whether `done` holds).
    bool read_until(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
    // Everything that arrives within `quiet`: for checks that nothing changes.
    void read_for(std::chrono::milliseconds quiet);
    // True once the program has stopped itself (SIGTSTP and the like),
    // reading its output meanwhile; false after 5 s or when it exited.
    bool stopped();
    // Reads to the end of the output and returns the raw wait status, or -1
    // when the program does not end within `limit_us` after that. With
    // `keep_terminal` it reads until the program exits (within `limit_us`),
    // then for 50 ms more.
    int exit_status(std::int64_t limit_us = 5'000'000);
    // Drains output until the process exits; returns its exit code (128 +
    // the signal for a signal), -1 when it does not end within `limit_us`.
    int wait_exit(std::int64_t limit_us = 60'000'000);

    // The output since the start (or the last read_until_quiet).
    const std::string& output() const { return output_; }
    // What came through the PtyOutput::pipe so far.
    const std::string& piped_output() const { return piped_output_; }
    // With `keep_terminal`: the terminal's input, output and local modes are
    // those it had when the program started.
    bool terminal_modes_as_at_start() const;
    // The model terminal of `model_screen`.
    const ModelTerminal& screen() const { return *screen_; }

    // CPU ticks (utime + stime) and memory figures from /proc.
    long cpu_ticks() const;
    long resident_kib() const;
    long peak_resident_kib() const;

private:
    void start(const PtyOptions& options);
    // Waits up to `timeout_ms` for output and reads all there is; false
    // once the output has ended.
    bool drain(int timeout_ms);
    bool try_exit(int flags, int& status);

    pid_t pid_ = -1;
    int master_ = -1;
    int input_ = -1;
    int slave_ = -1;        // with keep_terminal
    int output_pipe_ = -1;  // the reading end of PtyOutput::pipe
    termios modes_at_start_{};
    bool answer_queries_ = false;
    bool ended_ = false;
    bool exited_ = false;
    int status_ = -1;
    std::int64_t started_us_ = 0;
    std::int64_t last_byte_us_ = 0;
    std::string output_;
    std::string piped_output_;
    std::unique_ptr<ModelTerminal> screen_;
};

}  // namespace noimd::testsupport
