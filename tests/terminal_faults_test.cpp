// The real program on a pseudo-terminal when the terminal side goes wrong:
// output that cannot be written, no file descriptors left for the signal
// pipe, a window far larger than any screen. The test holds the terminal's
// master side; the program's standard error goes to the terminal too, as in
// a shell, so a message shows where the user would read it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "testsupport/pty_session.h"
#include "testsupport/temp_directory.h"

namespace {

using namespace std::chrono_literals;
using noimd::testsupport::PtyOutput;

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
    long open_files = 0;  // RLIMIT_NOFILE for the program; 0: unchanged
    const char* term = "xterm-256color";
};

noimd::testsupport::PtyOptions options_for(const Setup& setup, const std::filesystem::path& directory) {
    noimd::testsupport::PtyOptions options;
    options.argv = {NOIMD_BINARY};
    options.environment = {std::string("TERM=") + setup.term, "LANG=C.UTF-8", "LC_ALL", "LC_CTYPE",
                           "COLORTERM", "STY", "TMUX"};
    options.directory = directory.string();
    // Kept open here, so the terminal's modes can be read after the program
    // has ended.
    options.keep_terminal = true;
    options.open_files_limit = setup.open_files;
    switch (setup.output) {
        case Output::terminal:
            break;
        case Output::full_disk:
            options.output = PtyOutput::file;
            options.output_file = "/dev/full";
            break;
        case Output::no_reader:
            options.output = PtyOutput::pipe_without_reader;
            break;
        case Output::early_reader:
            options.output = PtyOutput::pipe;
            break;
    }
    return options;
}

// The program in a directory of its own on the test's pseudo-terminal.
class Program {
public:
    explicit Program(const Setup& setup) : session_(options_for(setup, directory_.path())) {}

    void type(std::string_view bytes) {
        if (!session_.type(bytes)) ADD_FAILURE() << "write to the terminal failed";
    }
    void resize(int rows, int columns) { session_.resize(rows, columns); }
    // Reads the terminal (and the pipe, if any) until `done` holds or
    // `limit` has passed; whether `done` holds.
    bool read_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 10000ms) {
        return session_.read_until(done, limit);
    }
    bool terminal_shows(std::string_view text) {
        return read_until([&] { return terminal().find(text) != std::string::npos; });
    }
    bool pipe_shows(std::string_view text) {
        return read_until([&] { return session_.piped_output().find(text) != std::string::npos; });
    }
    void close_pipe_reader() { session_.close_output_pipe(); }
    // Waits for the end, reading all the while; the wait status, or -1.
    int exit_status(std::chrono::milliseconds limit = 10000ms) {
        return session_.exit_status(std::chrono::duration_cast<std::chrono::microseconds>(limit).count());
    }
    // The terminal's modes are those it had before the program started.
    bool modes_restored() const { return session_.terminal_modes_as_at_start(); }

    const std::string& terminal() const { return session_.output(); }
    const std::filesystem::path& directory() const { return directory_.path(); }

private:
    noimd::testsupport::TempDirectory directory_{"noimd_faults"};
    noimd::testsupport::PtySession session_;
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
    // The whole first frame, to its key bar, before the resize: what follows
    // is the repaint alone.
    ASSERT_TRUE(program.terminal_shows("QELTA"));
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

// Every signal whose default action ends the process, sent while a save has
// its temporary file written (the test build stops itself there): the file
// is removed, the old noimd.dat stays byte for byte, the terminal gets its
// modes back (and, on the full screen, the normal screen and the cursor),
// and the process ends of that same signal. SIGPIPE and SIGXFSZ are not
// among them: the program ignores those, to fail a write instead.
struct FatalSignal {
    int number;
    std::string name;
};

std::vector<FatalSignal> fatal_signal_table() {
    std::vector<FatalSignal> table = {
        {SIGHUP, "HUP"},   {SIGINT, "INT"},     {SIGQUIT, "QUIT"},     {SIGTERM, "TERM"}, {SIGUSR1, "USR1"},
        {SIGUSR2, "USR2"}, {SIGALRM, "ALRM"},   {SIGVTALRM, "VTALRM"}, {SIGPROF, "PROF"}, {SIGXCPU, "XCPU"},
        {SIGIO, "IO"},     {SIGSYS, "SYS"},     {SIGTRAP, "TRAP"},     {SIGSTKFLT, "STKFLT"}, {SIGPWR, "PWR"},
        {SIGABRT, "ABRT"}, {SIGBUS, "BUS"},     {SIGFPE, "FPE"},       {SIGILL, "ILL"},   {SIGSEGV, "SEGV"},
    };
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number)
        table.push_back({number, "RTMIN+" + std::to_string(number - SIGRTMIN)});
    return table;
}

enum class SaveFrom { full_screen, command_line };

void fatal_signals_during_a_save(SaveFrom mode) {
    // The faults' default action would write a core file for each.
    const rlimit no_core{0, 0};
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &no_core), 0);
    const std::string kept = "20,-30,-60,-40,0,20,-80,2.4,10,2610,-130.5,.0625,15,10,1,10,20\r\n";
    for (const FatalSignal& fatal : fatal_signal_table()) {
        SCOPED_TRACE("SIG" + fatal.name);
        noimd::testsupport::TempDirectory directory("noimd_signals");
        directory.write("noimd.dat", kept);
        noimd::testsupport::PtyOptions options;
        options.argv = {NOIMD_TEST_PAUSES_BINARY};
        if (mode == SaveFrom::command_line) options.argv.insert(options.argv.end(), {"--print", "--save", "Pi=-7"});
        options.environment = {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL", "LC_CTYPE", "COLORTERM", "STY",
                               "TMUX", "NOIMD_TEST_PAUSE=temporary-written"};
        options.directory = directory.path().string();
        options.keep_terminal = true;
        noimd::testsupport::PtySession session(options);
        if (mode == SaveFrom::full_screen) {
            ASSERT_TRUE(session.read_until([&] { return session.output().find("QELTA") != std::string::npos; }));
            session.type(f7);
        }
        ASSERT_TRUE(session.stopped()) << "the save did not stop at its temporary file";
        ASSERT_EQ(directory.entries().size(), 2u) << "noimd.dat and the temporary file";
        session.signal(fatal.number);
        session.signal(SIGCONT);
        const int status = session.exit_status();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == fatal.number) << status;
        EXPECT_EQ(directory.entries(), std::vector<std::string>{"noimd.dat"});
        EXPECT_EQ(directory.read("noimd.dat"), kept);
        EXPECT_TRUE(session.terminal_modes_as_at_start());
        if (mode == SaveFrom::full_screen) {
            const std::string& shown = session.output();
            const std::size_t entered = shown.rfind(enter_alternate_screen);
            ASSERT_NE(entered, std::string::npos);
            EXPECT_NE(shown.find("\x1b[?1049l", entered), std::string::npos) << "the alternate screen left";
            EXPECT_NE(shown.find("\x1b[?25h", entered), std::string::npos) << "the cursor shown";
        }
    }
}

TEST(TerminalFaults, FatalSignalsDuringAFullScreenSave) { fatal_signals_during_a_save(SaveFrom::full_screen); }

TEST(TerminalFaults, FatalSignalsDuringACommandLineSave) { fatal_signals_during_a_save(SaveFrom::command_line); }

}  // namespace
