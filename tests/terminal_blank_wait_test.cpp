// The blanking's any-key wait in the real program on a pseudo-terminal: the
// test plays the terminal (answering the start-up queries as a kitty-like
// terminal, an ordinary one or not at all), types keys and reads back what
// the program draws through a small screen model.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "testsupport/model_terminal.h"
#include "testsupport/screen_state.h"
#include "testsupport/pty_session.h"
#include "testsupport/temp_directory.h"

namespace {

using namespace noimd;

using namespace std::chrono_literals;

constexpr std::string_view push = "\x1b[>25u";
constexpr std::string_view pop = "\x1b[<u";
constexpr std::string_view leave_alternate_screen = "\x1b[?1049l";
constexpr std::string_view ctrl_u = "\x15";
constexpr std::string_view f7 = "\x1b[18~";
constexpr std::string_view shift_press = "\x1b[57441;2u";
constexpr std::string_view kitty_answers = "\x1b[?0u\x1b[?62c";
constexpr std::string_view attributes_only = "\x1b[?62c";

std::size_t count(std::string_view text, std::string_view what, std::size_t end = std::string_view::npos) {
    text = text.substr(0, end);
    std::size_t found = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++found;
    return found;
}

std::string escaped(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        if (c == '\x1b') out += "\\e";
        else if (static_cast<unsigned char>(c) < 0x20) out += '^', out += static_cast<char>(c + 64);
        else out += c;
    }
    return out;
}

using testsupport::ModelTerminal;

using testsupport::screen_state;

// The terminal of the pseudo-terminal, as the test reads it.
struct ScreenView {
    const ModelTerminal& model;
    std::string state() const { return screen_state(model); }
};

// The 80 x 30 screen the given bytes draw. Mode switches (the alternate
// screen among them) are ignored, so the last frame stays readable after the
// program has left.
class ScreenModel : public ModelTerminal {
public:
    ScreenModel() : ModelTerminal(30, 80, true) {}
    std::string state() const { return screen_state(*this); }
};

ScreenModel replayed(std::string_view bytes) {
    ScreenModel model;
    model.feed(bytes);
    return model;
}

// The program on the slave side of a pseudo-terminal of 80 x 30, in a
// directory of its own. With `piped_input` its standard input is a pipe
// instead, and only its output is the terminal.
class Program {
public:
    explicit Program(bool piped_input = false) : directory_("noimd_blank_wait"), session_(options(piped_input)) {}

    void type(std::string_view bytes) {
        if (!session_.type(bytes)) ADD_FAILURE() << "write to the program failed";
    }
    void end_input() { session_.end_input(); }
    void signal(int number) { session_.signal(number); }

    // Waits until the program has stopped itself (true), reading its output
    // meanwhile. A SIGCONT sent before the stop has taken effect would be
    // lost, as a shell's "fg" never is.
    bool stopped() { return session_.stopped(); }

    bool read_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
        return session_.read_until(done, limit);
    }
    bool sees(std::string_view bytes, std::size_t from = 0) {
        return read_until([&] { return output().find(bytes, from) != std::string::npos; });
    }
    bool shows(const std::string& state) {
        const bool shown = read_until([&] { return screen().state() == state; });
        if (!shown) ADD_FAILURE() << "expected " << state << ", screen is " << screen().state();
        return shown;
    }
    // The states the screen went through in the output read so far, from
    // byte `from` on: the state there first, then each new one as it came.
    // A frame drawn in pieces passes through unrecognised states, which are
    // left out. A key that ends the blanking is handled after the keys queued
    // before it, and the screen is drawn only once the queue is empty: so a
    // marker key ends the blanking straight into the state after all of
    // them, while one the earlier input ended shows that input's state first.
    // The redraw after the blanking clears the screen before it draws: the
    // blank screen, "Cleared", then the state.
    std::vector<std::string> states_since(std::size_t from) const {
        const std::string_view all = output();
        ScreenModel model;
        model.feed(all.substr(0, from));
        std::vector<std::string> states = {model.state()};
        for (std::size_t at = from; at < all.size();) {
            const std::size_t next = std::min(all.find('\x1b', at + 1), all.size());
            model.feed(all.substr(at, next - at));
            at = next;
            const std::string state = model.state();
            if (testsupport::recognised(state) && state != states.back()) states.push_back(state);
        }
        return states;
    }

    // Input still waiting when the blanking begins counts as typed before
    // it, so a marker key must come once the wait has begun. A terminal
    // without the kitty protocol says nothing then; but a resize is handled
    // only inside the wait: narrowed, the program shows its size notice, and
    // back at 80 x 30 it draws `state` again. After that, a key is new.
    bool waiting_in(const std::string& state) {
        session_.resize(30, 79);
        if (!read_until([&] { return screen().state() != state; })) {
            ADD_FAILURE() << "no size notice; screen is " << screen().state();
            return false;
        }
        session_.resize(30, 80);
        return shows(state);
    }

    // Reads to the end of the output and returns the wait status (-1 when
    // the program does not end within a few seconds).
    int exit_status() { return session_.exit_status(); }

    const std::string& output() const { return session_.output(); }
    ScreenView screen() const { return {session_.screen()}; }
    const std::filesystem::path& directory() const { return directory_.path(); }

private:
    testsupport::PtyOptions options(bool piped_input) const {
        testsupport::PtyOptions options;
        options.argv = {NOIMD_BINARY};
        options.environment = {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL", "LC_CTYPE", "COLORTERM", "STY", "TMUX"};
        options.directory = directory_.path().string();
        options.piped_input = piped_input;
        options.model_screen = true;
        return options;
    }

    testsupport::TempDirectory directory_;
    testsupport::PtySession session_;
};

// A terminal that answers the start-up queries with `answers` (none: it
// stays silent, as a few do) and shows the main screen.
void start(Program& program, std::string_view answers) {
    if (!answers.empty()) {
        ASSERT_TRUE(program.sees("\x1b[?u\x1b[c")) << "no query: " << escaped(program.output());
        program.type(answers);
    }
    ASSERT_TRUE(program.shows("Menu"));
}

// At the moment the alternate screen is left, every push has been popped.
void expect_flags_popped_before_leaving(const std::string& output) {
    const std::size_t leave = output.rfind(leave_alternate_screen);
    ASSERT_NE(leave, std::string::npos) << escaped(output);
    EXPECT_EQ(count(output, push, leave), count(output, pop, leave)) << escaped(output);
}

TEST(BlankWait, KeyTypedTogetherWithCtrlUStaysQueuedUntilTheNextKey) {
    Program program;
    ASSERT_NO_FATAL_FAILURE(start(program, ""));  // silent terminal: start-up gives up waiting for the answers
    program.type(std::string(ctrl_u) + "1");
    ASSERT_TRUE(program.shows("Blanked"));
    ASSERT_TRUE(program.waiting_in("Blanked"));
    // Tab, the marker, ends the blanking; the queued "1" is read first after
    // the rebuild and opens panel 1, the Tab then panel 2. Had the "1" ended
    // the blanking, panel 1 would have been drawn before the Tab came.
    std::size_t blanked_at = program.output().size();
    program.type("\t");
    ASSERT_TRUE(program.shows("Panel2"));
    EXPECT_EQ(program.states_since(blanked_at), (std::vector<std::string>{"Blanked", "Cleared", "Panel2"}))
        << "the 1 typed before the blanking ended it";

    // Answers arriving long after start-up gave up are no key presses. The
    // wait reads them before it draws the size notice, so the screen is
    // still blank after the round trip; then the Tab ends the blanking,
    // which returns to the menu level, and opens panel 1.
    program.type(ctrl_u);
    ASSERT_TRUE(program.shows("Blanked"));
    ASSERT_TRUE(program.waiting_in("Blanked"));
    program.type(kitty_answers);
    ASSERT_TRUE(program.waiting_in("Blanked")) << "a late answer ended the blanking";
    blanked_at = program.output().size();
    program.type("\t");
    ASSERT_TRUE(program.shows("Panel1"));
    EXPECT_EQ(program.states_since(blanked_at), (std::vector<std::string>{"Blanked", "Cleared", "Panel1"}))
        << "a late answer ended the blanking, or the Tab did not";

    program.type(f7);
    const int status = program.exit_status();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(count(program.output(), push), 0u);
}

// What the terminal answers at start-up decides whether the blanking pushes
// the flags; keys typed before the answers are kept, in order.
TEST(BlankWait, StartUpAnswers) {
    struct Row {
        const char* name;
        std::string answers;
        bool pushes;
        const char* state_before_blanking;
    };
    const Row rows[] = {
        {"kitty: flags, then attributes", std::string(kitty_answers), true, "Menu"},
        {"attributes only", std::string(attributes_only), false, "Menu"},
        {"attributes before flags", "\x1b[?62c\x1b[?0u", false, "Menu"},
        {"flags with the push stack in use", "\x1b[?31u\x1b[?62;22c", true, "Menu"},
        {"a key typed before the answers", "2\x1b[?62c", false, "Panel2"},
        {"a key typed between the answers", "\x1b[?0u3\x1b[?62c", true, "Panel3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Program program;
        ASSERT_TRUE(program.sees("\x1b[?u\x1b[c"));
        program.type(row.answers);
        ASSERT_TRUE(program.shows(row.state_before_blanking));

        program.type(ctrl_u);
        ASSERT_TRUE(program.shows("Blanked"));
        if (row.pushes) {
            ASSERT_TRUE(program.sees(push));
            // The blank screen comes first, the push after it.
            const std::size_t pushed_at = program.output().find(push);
            EXPECT_EQ(replayed(std::string_view(program.output()).substr(0, pushed_at)).state(), "Blanked")
                << "pushed before the blanking";
        } else {
            ASSERT_TRUE(program.waiting_in("Blanked"));
        }
        // The marker z ends the blanking; a push would have come before the
        // wait for it.
        program.type("z");
        ASSERT_TRUE(program.shows("Menu"));
        if (row.pushes) {
            EXPECT_TRUE(program.sees(pop, program.output().find(push)));
        } else {
            EXPECT_EQ(count(program.output(), push), 0u);
        }
        program.type(f7);
        const int status = program.exit_status();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        expect_flags_popped_before_leaving(program.output());
    }
}

// The first frame does not wait for the answers: a terminal that holds them
// back gets the whole menu first. Answers that come after it are taken from
// the input without acting as keys, and the keys after them act as keys, at
// the menu and in the blanking's wait.
TEST(BlankWait, FirstFrameBeforeTheAnswers) {
    const std::string_view rows[] = {kitty_answers, attributes_only};
    for (const std::string_view answers : rows) {
        SCOPED_TRACE(escaped(answers));
        Program program;
        ASSERT_TRUE(program.sees("\x1b[?u\x1b[c"));
        ASSERT_TRUE(program.shows("Menu")) << "no first frame while the answers were withheld";
        std::size_t answered_at = program.output().size();
        program.type(answers);
        program.type("2");
        ASSERT_TRUE(program.shows("Panel2"));
        EXPECT_EQ(program.states_since(answered_at), (std::vector<std::string>{"Menu", "Panel2"}))
            << "the answers acted as keys";

        program.type(ctrl_u);
        ASSERT_TRUE(program.shows("Blanked"));
        ASSERT_TRUE(program.waiting_in("Blanked"));
        answered_at = program.output().size();
        program.type("z");
        ASSERT_TRUE(program.shows("Menu"));
        EXPECT_EQ(program.states_since(answered_at), (std::vector<std::string>{"Blanked", "Cleared", "Menu"}));
        program.type(f7);
        const int status = program.exit_status();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        expect_flags_popped_before_leaving(program.output());
    }
}

// While the flags are pushed, keys come in the kitty encoding: a modifier
// alone ends the blanking and queues nothing, any other key ends it and is
// handled at the menu as usual.
TEST(BlankWait, KeysThatEndTheBlankingOnAKittyTerminal) {
    struct Row {
        const char* name;
        std::string key;
        const char* state_after;  // nullptr: the program has ended
    };
    const Row rows[] = {
        {"Shift alone", std::string(shift_press), "Menu"},
        {"Ctrl alone, Num Lock on", "\x1b[57442;133u", "Menu"},
        {"F13, a key without a PC code", "\x1b[57376u", "Menu"},
        {"Alt+comma, no key press either", "\x1b[44;3u", "Menu"},
        {"1 with its text", "\x1b[49;;49u", "Panel1"},
        {"keypad 3 with its text", "\x1b[57402;;51u", "Panel3"},
        {"Ctrl+U blanks again", "\x1b[117;5u", "Blanked"},
        {"F7 ends the program", std::string(f7), nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Program program;
        ASSERT_NO_FATAL_FAILURE(start(program, kitty_answers));
        program.type(ctrl_u);
        ASSERT_TRUE(program.shows("Blanked"));
        ASSERT_TRUE(program.sees(push));
        const std::size_t pushed_at = program.output().find(push);
        EXPECT_EQ(replayed(std::string_view(program.output()).substr(0, pushed_at)).state(), "Blanked")
            << "pushed before the blank screen was shown";

        program.type(row.key);
        ASSERT_TRUE(program.sees(pop, pushed_at));
        const std::size_t popped_at = program.output().find(pop, pushed_at);
        if (row.state_after == nullptr) {
            const int status = program.exit_status();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_TRUE(std::filesystem::exists(program.directory() / "noimd.dat"));
            expect_flags_popped_before_leaving(program.output());
            continue;
        }
        const std::string state = row.state_after;
        if (state == "Blanked") {
            // The queued Ctrl+U: a rebuild, then a second blanking and push.
            ASSERT_TRUE(program.sees(push, program.output().find(pop, pushed_at)));
            program.type(shift_press);
            ASSERT_TRUE(program.shows("Menu"));
        } else {
            ASSERT_TRUE(program.shows(state));
        }
        // F7 is the marker: anything the key left queued would have been
        // handled, and drawn, before it.
        program.type(f7);
        const int status = program.exit_status();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(program.states_since(popped_at),
                  (std::vector<std::string>{"Blanked", "Cleared", state == "Blanked" ? "Menu" : state}));
        expect_flags_popped_before_leaving(program.output());
    }
}

TEST(BlankWait, FlagsPoppedWhenASignalEndsTheBlanking) {
    for (const int number : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(number));
        Program program;
        ASSERT_NO_FATAL_FAILURE(start(program, kitty_answers));
        program.type(ctrl_u);
        ASSERT_TRUE(program.sees(push));
        program.signal(number);
        const int status = program.exit_status();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << status;
        EXPECT_EQ(count(program.output(), pop), 1u);
        expect_flags_popped_before_leaving(program.output());
    }
}

// Stopped while blanked: the flags go with the terminal and come back with
// it, and the wait goes on.
TEST(BlankWait, StopAndContinueWhileBlanked) {
    Program program;
    ASSERT_NO_FATAL_FAILURE(start(program, kitty_answers));
    program.type(ctrl_u);
    ASSERT_TRUE(program.sees(push));
    program.signal(SIGTSTP);
    ASSERT_TRUE(program.sees(leave_alternate_screen));
    expect_flags_popped_before_leaving(program.output());
    const std::size_t left_at = program.output().find(leave_alternate_screen);
    ASSERT_TRUE(program.stopped());
    program.signal(SIGCONT);
    ASSERT_TRUE(program.sees(push, left_at));
    const std::size_t continued_at = program.output().find(push, left_at);
    // The marker, 1 in the kitty encoding, ends the wait straight into
    // panel 1; had the continue ended it, the menu would be drawn first.
    program.type("\x1b[49;;49u");
    ASSERT_TRUE(program.shows("Panel1"));
    EXPECT_EQ(program.states_since(continued_at), (std::vector<std::string>{"Blanked", "Cleared", "Panel1"}))
        << "the continue ended the blanking";
    program.type(f7);
    const int status = program.exit_status();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    expect_flags_popped_before_leaving(program.output());
}

// xterm's meta-sends-escape mode is asked for among the start-up queries,
// switched on only where the terminal says it is off, and then switched off
// again on every way out (F7, a signal, a stop); a terminal that has it on,
// does not know it or does not answer keeps its setting untouched.
TEST(BlankWait, MetaModeAskedAndGivenBack) {
    constexpr std::string_view meta_on = "\x1b[?1036h";
    constexpr std::string_view meta_off = "\x1b[?1036l";
    struct Row {
        const char* name;
        std::string answers;
        bool switches;
        int ends_by;  // 0: F7, else the signal
    };
    const Row rows[] = {
        {"off: switched on, then off at F7", "\x1b[?1036;2$y\x1b[?62c", true, 0},
        {"off: switched off when killed", "\x1b[?1036;2$y\x1b[?62c", true, SIGTERM},
        {"on already", "\x1b[?1036;1$y\x1b[?62c", false, 0},
        {"set for good", "\x1b[?1036;3$y\x1b[?62c", false, 0},
        {"not known (kitty)", "\x1b[?1036;0$y\x1b[?0u\x1b[?62c", false, 0},
        {"no mode answer", std::string(attributes_only), false, 0},
        {"no answer at all", "", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Program program;
        ASSERT_TRUE(program.sees("\x1b[?1036$p\x1b[?u\x1b[c")) << escaped(program.output());
        program.type(row.answers);
        ASSERT_TRUE(program.shows("Menu"));
        if (row.switches) {
            ASSERT_TRUE(program.sees(meta_on));
        }
        if (row.ends_by == 0) program.type(f7);
        else program.signal(row.ends_by);
        program.exit_status();
        const std::string& output = program.output();
        EXPECT_EQ(count(output, meta_on), row.switches ? 1u : 0u) << escaped(output);
        EXPECT_EQ(count(output, meta_off), row.switches ? 1u : 0u) << escaped(output);
        if (row.switches) {
            EXPECT_GT(output.find(meta_off), output.find(meta_on));
        }
    }
    SCOPED_TRACE("stopped and continued: off with the terminal, on again with it");
    Program program;
    ASSERT_TRUE(program.sees("\x1b[?u\x1b[c"));
    program.type("\x1b[?1036;2$y\x1b[?62c");
    ASSERT_TRUE(program.sees(meta_on));
    ASSERT_TRUE(program.shows("Menu"));
    program.signal(SIGTSTP);
    ASSERT_TRUE(program.sees(meta_off));
    const std::size_t off_at = program.output().find(meta_off);
    ASSERT_TRUE(program.stopped());
    program.signal(SIGCONT);
    ASSERT_TRUE(program.sees(meta_on, off_at));
    program.type(f7);
    program.exit_status();
    EXPECT_EQ(count(program.output(), meta_on), 2u);
    EXPECT_EQ(count(program.output(), meta_off), 2u);
}

// Standard input a pipe, output the terminal: nothing is asked of the
// terminal, the next byte ends the blanking and is handled at the menu, and
// the end of the input ends the program with status 0.
TEST(BlankWait, PipedInput) {
    struct Row {
        const char* name;
        std::string input;
        const char* last_state;
    };
    const Row rows[] = {
        {"the byte after Ctrl+U opens panel 1", "\x15" "1", "Panel1"},
        {"the byte after Ctrl+U blanks again", "\x15\x15", "Blanked"},
        {"input ends during the blanking", "\x15", "Blanked"},
        {"Ctrl+U in a panel", "2\x15" "3", "Panel3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Program program(true);
        ASSERT_TRUE(program.shows("Menu"));
        program.type(row.input);
        program.end_input();
        const int status = program.exit_status();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(program.screen().state(), row.last_state);
        EXPECT_EQ(count(program.output(), "\x1b[c"), 0u);
        EXPECT_EQ(count(program.output(), "\x1b[?u"), 0u);
        EXPECT_EQ(count(program.output(), push), 0u);
    }
}

}  // namespace
