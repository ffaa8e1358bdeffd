// What the program decides about the terminal from TERM, COLORTERM, STY and
// the terminfo entry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/terminal/terminal_profile.h"
#include "console/terminal/terminal_session.h"

namespace noimd::terminal {
namespace {

// Feeds hand-built facts to choose_color_mode, so neither the environment nor the terminfo
// database matters here. The rows fix which fact wins: a set STY holds the result at indexed256
// even for xterm-direct with RGB and 16777216 colours, COLORTERM counts only as "truecolor" or
// "24bit" ("yes" changes nothing), and TERM=linux stays basic16 despite "truecolor".
TEST(TerminalProfile, ColourModeFromTermColortermStyAndTerminfo) {
    const struct {
        // Filled by position: TERM, COLORTERM, STY set, RGB flag, colour count. The two bools are
        // adjacent, so swapping them in a row still compiles.
        ColorFacts facts;
        ColorMode mode;
    } rows[] = {
        {{"xterm-256color", "", false, false, 256}, ColorMode::indexed256},
        {{"xterm-256color", "truecolor", false, false, 256}, ColorMode::direct_rgb},
        {{"xterm-256color", "24bit", false, false, 256}, ColorMode::direct_rgb},
        {{"xterm-256color", "yes", false, false, 256}, ColorMode::indexed256},
        {{"xterm-256color", "truecolor", true, false, 256}, ColorMode::indexed256},
        {{"screen-256color", "", true, false, 256}, ColorMode::indexed256},
        {{"tmux-256color", "", false, true, 256}, ColorMode::direct_rgb},
        {{"tmux-direct", "", false, false, 16777216}, ColorMode::direct_rgb},
        {{"xterm-direct", "", true, true, 16777216}, ColorMode::indexed256},
        {{"screen-16color", "", false, false, 16}, ColorMode::basic16},
        {{"xterm", "", false, false, 8}, ColorMode::basic16},
        {{"linux", "", false, false, 8}, ColorMode::basic16},
        {{"linux", "truecolor", false, false, 8}, ColorMode::basic16},
        {{"", "truecolor", false, false, 256}, ColorMode::direct_rgb},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("TERM=" + row.facts.term + " COLORTERM=" + row.facts.colorterm +
                     (row.facts.inside_screen ? " STY set" : "") + (row.facts.terminfo_rgb ? " RGB" : "") +
                     " colors=" + std::to_string(row.facts.terminfo_colors));
        EXPECT_EQ(choose_color_mode(row.facts), row.mode);
    }
}

// Against the installed terminfo database.
TEST(TerminalProfile, DetectedFromTheTerminfoEntry) {
    // A null string means the variable is unset, which is not the same as empty. An unknown TERM
    // and an unset one expect the same fallback: 256 colours, background erase and DECSCUSR
    // shapes, with no refusal.
    const struct {
        const char* term;
        const char* colorterm;
        const char* sty;
        ColorMode mode;
        bool bce;
        CursorShapes shapes;
        bool linux_console;
    } rows[] = {
        {"xterm-256color", nullptr, nullptr, ColorMode::indexed256, true, CursorShapes::decscusr, false},
        {"xterm-256color", "truecolor", nullptr, ColorMode::direct_rgb, true, CursorShapes::decscusr, false},
        {"xterm-256color", "truecolor", "1234.pts-0.host", ColorMode::indexed256, true, CursorShapes::decscusr, false},
        {"tmux-256color", nullptr, nullptr, ColorMode::indexed256, false, CursorShapes::decscusr, false},
        {"screen-16color", nullptr, nullptr, ColorMode::basic16, false, CursorShapes::decscusr, false},
        {"xterm-direct", nullptr, nullptr, ColorMode::direct_rgb, true, CursorShapes::decscusr, false},
        {"linux", nullptr, nullptr, ColorMode::basic16, true, CursorShapes::linux_console, true},
        {"no-such-terminal-here", nullptr, nullptr, ColorMode::indexed256, true, CursorShapes::decscusr, false},
        {nullptr, nullptr, nullptr, ColorMode::indexed256, true, CursorShapes::decscusr, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("TERM=") + (row.term ? row.term : "(unset)") +
                     (row.colorterm ? std::string(" COLORTERM=") + row.colorterm : "") + (row.sty ? " STY" : ""));
        // Null has to unset the variable: otherwise a value from the row before, or from the shell
        // that started the tests, would leak into this row.
        auto set = [](const char* name, const char* value) {
            if (value) setenv(name, value, 1);
            else unsetenv(name);
        };
        set("TERM", row.term);
        set("COLORTERM", row.colorterm);
        set("STY", row.sty);
        // Must follow the three set calls, since detection reads the environment as it stands now.
        const ProfileResult result = detect_profile(STDOUT_FILENO);
        EXPECT_EQ(result.refusal, "");
        EXPECT_EQ(result.profile.color_mode, row.mode);
        EXPECT_EQ(result.profile.erase_fills_background, row.bce);
        EXPECT_EQ(result.profile.cursor_shapes, row.shapes);
        EXPECT_EQ(result.profile.linux_console, row.linux_console);
    }
    // The environment belongs to the whole process, so these would otherwise outlive the test.
    // TERM is already unset by the last row.
    unsetenv("COLORTERM");
    unsetenv("STY");
}

// The refusal is compared whole, including the TERM value quoted in it. TERM stays "dumb"
// afterwards, so a later test that detects a profile has to set its own.
TEST(TerminalProfile, DumbTerminalIsRefused) {
    setenv("TERM", "dumb", 1);
    EXPECT_EQ(detect_profile(STDOUT_FILENO).refusal, "noimd: this terminal (TERM=dumb) cannot address the cursor");
}

TEST(TerminalSession, RestoreUndoesEveryModeTheProgramSets) {
    // A default profile already stands for an xterm-like terminal: alternate screen and DECSCUSR
    // shapes.
    TerminalProfile xterm;
    // The meta mode is no part of these: it is switched only after the
    // terminal has said it is off.
    EXPECT_EQ(enter_sequence(xterm), "\x1b[?1049h\x1b[?25l");
    // Cursor shape, attributes and visibility are put back first; leaving the alternate screen
    // comes last and brings back the user's own screen.
    EXPECT_EQ(restore_sequence(xterm), "\x1b[0 q\x1b[0m\x1b[?25h\x1b[?1049l");
    TerminalProfile linux_console;
    linux_console.linux_console = true;
    linux_console.cursor_shapes = CursorShapes::linux_console;
    // No alternate screen there: the screen is cleared instead.
    EXPECT_EQ(enter_sequence(linux_console), "\x1b[?25l");
    // The attribute reset comes before the clear because this console erases in the current
    // background, so the other order could leave the program's colour on the screen. ED 2 does not
    // move the cursor, hence the separate home.
    EXPECT_EQ(restore_sequence(linux_console), "\x1b[?0c\x1b[0m\x1b[?25h\x1b[H\x1b[2J");
}

}  // namespace
}  // namespace noimd::terminal
