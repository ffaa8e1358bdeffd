// The renderer against a small terminal of its own: every frame's bytes are
// replayed on a cell grid that follows xterm's rules (pending wrap after
// column 80, erase in the current background where the terminal has bce),
// and the grid must show what the cell screen holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/colors.h"
#include "console/cp437.h"
#include "console/glyphs.h"
#include "console/terminal/renderer.h"
#include "testsupport/model_terminal.h"

namespace noimd::terminal {
namespace {

using console::CursorMark;
using console::TextScreen;
using console::cp437_to_unicode;
using console::GlyphTable;

std::string utf8(char32_t c) {
    std::string out;
    const auto u = static_cast<std::uint32_t>(c);
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | u >> 6);
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | u >> 12);
        out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
    return out;
}

std::string escaped(const std::string& bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        if (b == 0x1b) out += "\\e";
        else if (b == '\r') out += "\\r";
        else if (b == '\b') out += "\\b";
        else if (b < 0x20 || b >= 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            out += hex;
        } else out += static_cast<char>(b);
    }
    return out;
}

// A terminal just capable enough to show what the renderer sends.
using ReplayTerminal = testsupport::ModelTerminal;

TerminalProfile profile_of(ColorMode mode, bool bce = true, CursorShapes shapes = CursorShapes::decscusr) {
    TerminalProfile profile;
    profile.color_mode = mode;
    profile.erase_fills_background = bce;
    profile.cursor_shapes = shapes;
    return profile;
}

// The SGR parameters a colour should arrive as. Direct colours are worked
// out here from the 6-bit levels; the indexed modes rest on the nearest-colour
// functions, whose choices have tables of their own below.
std::string expected_sgr(ColorMode mode, console::Rgb6 colour, bool background) {
    if (mode == ColorMode::direct_rgb) {
        auto level = [](int l) { return std::to_string(std::lround(l * 255.0 / 63.0)); };
        return std::string(background ? "48;2;" : "38;2;") + level(colour.red) + ';' + level(colour.green) + ';' +
               level(colour.blue);
    }
    std::string out;
    append_sgr(out, mode, color_key(profile_of(mode), colour, background), background);
    return out;
}

// Every cell of the grid shows what the cell screen holds: the glyph, its
// attribute's colour over the colour of attribute 0.
void expect_shows(const ReplayTerminal& terminal, const TextScreen& screen, ColorMode mode) {
    const std::string background = expected_sgr(mode, screen.palette(0), true);
    int mismatches = 0;
    for (int row = 1; row <= console::screen_rows; ++row) {
        for (int column = 1; column <= console::screen_columns; ++column) {
            const console::Cell& cell = screen.cell(row, column);
            const ReplayTerminal::Cell& shown = terminal.cell(row, column);
            const bool blank = cell.code == ' ' || cell.code == 0;
            const std::string glyph = blank ? " " : utf8(cp437_to_unicode(cell.code));
            bool right = shown.glyph == glyph && shown.bg == background;
            if (!blank) right = right && shown.fg == expected_sgr(mode, screen.palette(cell.attribute), false);
            if (!right && ++mismatches <= 3)
                ADD_FAILURE() << "row " << row << " column " << column << ": shows '" << shown.glyph << "' "
                              << shown.fg << " on " << shown.bg << ", wanted '" << glyph << "' attribute "
                              << int(cell.attribute) << " on " << background;
        }
    }
    EXPECT_EQ(terminal.raw_controls, 0);
    EXPECT_EQ(terminal.unknown_sequences, 0);
    EXPECT_EQ(terminal.scrolls, 0);
}

struct ColorSetup {
    const char* name;
    ColorMode mode;
    bool bce;
};
const ColorSetup setups[] = {
    {"direct, bce", ColorMode::direct_rgb, true},
    {"256, bce", ColorMode::indexed256, true},
    {"256, no bce", ColorMode::indexed256, false},
    {"16, bce", ColorMode::basic16, true},
    {"16, no bce", ColorMode::basic16, false},
};

// Random drawing (all 256 codes, every attribute, scrolling, clears and
// palette changes), frame after frame: the terminal follows every time.
TEST(Renderer, TerminalShowsTheScreenAfterEveryFrame) {
    for (const ColorSetup& setup : setups) {
        SCOPED_TRACE(setup.name);
        std::mt19937 random(20261222);
        auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        TextScreen screen;
        screen.open_screen();
        Renderer renderer(profile_of(setup.mode, setup.bce), GlyphTable::utf8());
        renderer.terminal_entered();
        ReplayTerminal terminal(console::screen_rows, console::screen_columns, setup.bce);
        for (int frame = 0; frame < 150; ++frame) {
            for (int step = pick(1, 12); step > 0; --step) {
                const int what = pick(0, 99);
                screen.set_color(pick(0, 15));
                if (what < 2) {
                    screen.clear_screen();
                } else if (what < 8) {
                    screen.set_palette(pick(0, 15), pick(0, 63) + 256 * pick(0, 63) + 65536 * pick(0, 63));
                } else if (what < 20) {
                    screen.locate(pick(25, 29), pick(1, 80));
                    screen.print_line(std::string(static_cast<std::size_t>(pick(0, 90)), 'x'));
                } else {
                    screen.locate(pick(0, 4) == 0 ? 30 : pick(1, 29), pick(1, 80));
                    std::string text;
                    for (int n = pick(1, 30); n > 0; --n) text += static_cast<char>(pick(0, 255));
                    if (pick(0, 3) == 0) text = std::string(static_cast<std::size_t>(pick(1, 40)), ' ');
                    screen.put_text(text);
                }
            }
            terminal.feed(renderer.frame(screen, CursorMark{}));
            SCOPED_TRACE("frame " + std::to_string(frame));
            expect_shows(terminal, screen, setup.mode);
            if (HasFailure()) return;
        }
    }
}

// A screen like the calculator's: one background, text in a few colours.
TextScreen typical_screen() {
    TextScreen screen;
    screen.open_screen();
    screen.set_palette(0, 40 * 65536);
    screen.set_palette(3, 20 + 256 * 50 + 65536 * 40);
    screen.set_palette(14, 50 + 256 * 50);
    for (int row = 1; row <= 20; ++row) {
        screen.set_color(row % 3 == 0 ? 3 : row % 3 == 1 ? 7 : 14);
        screen.locate(row, 5);
        screen.print_line("1. Pi  =    0.0 dBm       2. NF  =    0.00 dB      3. ENR =   0.00 dB");
    }
    return screen;
}

TEST(Renderer, OneCellChangeCostsACursorMoveAndTheGlyph) {
    for (const ColorSetup& setup : setups) {
        SCOPED_TRACE(setup.name);
        TextScreen screen = typical_screen();
        Renderer renderer(profile_of(setup.mode, setup.bce), GlyphTable::utf8());
        renderer.terminal_entered();
        ReplayTerminal terminal(console::screen_rows, console::screen_columns, setup.bce);
        terminal.feed(renderer.frame(screen, CursorMark{}));

        // Row 19 is in attribute 7 like the last row drawn (row 19 ... 20 is
        // 14): change a digit in row 20, the colour in force.
        screen.set_color(14);
        screen.locate(20, 17);
        screen.put_char('7');
        const std::string same_colour = renderer.frame(screen, CursorMark{});
        terminal.feed(same_colour);
        expect_shows(terminal, screen, setup.mode);
        std::printf("[%s] one cell, colour in force: %zu bytes: %s\n", setup.name, same_colour.size(),
                    escaped(same_colour).c_str());
        EXPECT_LE(same_colour.size(), 9u) << "CSI 20;17H and one byte";

        // The same in another colour needs one SGR as well.
        screen.set_color(3);
        screen.locate(4, 17);
        screen.put_char('8');
        const std::string other_colour = renderer.frame(screen, CursorMark{});
        terminal.feed(other_colour);
        expect_shows(terminal, screen, setup.mode);
        std::printf("[%s] one cell, other colour: %zu bytes: %s\n", setup.name, other_colour.size(),
                    escaped(other_colour).c_str());
        // CSI 4;17H (7 bytes) + the SGR + one byte: CSI 38;5;N m is at most
        // 11 bytes, CSI 3x m 5, CSI 38;2;r;g;b m 19.
        const std::size_t bound = setup.mode == ColorMode::indexed256 ? 19u
                                  : setup.mode == ColorMode::basic16  ? 13u
                                                                      : 27u;
        EXPECT_LE(other_colour.size(), bound);

        EXPECT_EQ(renderer.frame(screen, CursorMark{}), "") << "nothing changed, nothing sent";
    }
}

TEST(Renderer, NeighbouringChangesOnARowAreJoinedCheaply) {
    TextScreen screen = typical_screen();
    Renderer renderer(profile_of(ColorMode::indexed256), GlyphTable::utf8());
    renderer.terminal_entered();
    ReplayTerminal terminal(console::screen_rows, console::screen_columns, true);
    terminal.feed(renderer.frame(screen, CursorMark{}));
    // Two digits with one unchanged cell between them, in the colour in force.
    screen.set_color(14);
    screen.locate(20, 16);
    screen.put_text("9");
    screen.locate(20, 18);
    screen.put_text("9");
    const std::string bytes = renderer.frame(screen, CursorMark{});
    terminal.feed(bytes);
    expect_shows(terminal, screen, ColorMode::indexed256);
    EXPECT_LE(bytes.size(), 11u) << escaped(bytes) << ": one move, then 3 cells written";
}

// Rows of text in alternating colours, `length` cells from column 1.
void striped_rows(TextScreen& screen, int length, char first) {
    screen.clear_screen();
    for (int row = 1; row <= 29; ++row) {
        screen.locate(row, 1);
        for (int column = 1; column <= length; ++column) {
            screen.set_color(column / 8 % 2 ? 14 : 7);
            screen.put_char(static_cast<std::uint8_t>(first + (row + column) % 20));
        }
    }
}

// Where most of the screen changes, a clear and redraw and the difference
// are both worked out and the shorter is sent: rows cut short with new
// glyphs, or cut to a few cells, are cheaper drawn anew than overwritten
// and erased; every glyph changed in the same colours is cheaper as the
// difference (a clear draws the same and costs its own bytes too), as are
// rows cut to half that keep their glyphs (an erase a row).
TEST(Renderer, ABigChangeTakesTheShorterOfTheDifferenceAndAClear) {
    const struct {
        const char* name;
        int length;
        char first;
        bool clear;
    } cases[] = {
        {"rows cut to half, every glyph changed", 40, 'A', true},
        {"every glyph changed", 80, 'A', false},
        {"rows cut to half, the same glyphs", 40, 'a', false},
        {"rows cut to a few cells, the same glyphs", 3, 'a', true},
    };
    for (const ColorSetup& setup : setups) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(setup.name) + ": " + c.name);
            TextScreen screen;
            screen.open_screen();
            Renderer renderer(profile_of(setup.mode, setup.bce), GlyphTable::utf8());
            renderer.terminal_entered();
            ReplayTerminal terminal(console::screen_rows, console::screen_columns, setup.bce);
            striped_rows(screen, 80, 'a');
            terminal.feed(renderer.frame(screen, CursorMark{}));

            TextScreen after = screen;
            striped_rows(after, c.length, c.first);
            // The same change from a terminal known to be blank: a clear
            // and redraw, less its four bytes of ED.
            Renderer fresh(profile_of(setup.mode, setup.bce), GlyphTable::utf8());
            fresh.terminal_entered();
            TextScreen blank;
            blank.open_screen();
            fresh.frame(blank, CursorMark{});
            const std::size_t redraw = fresh.frame(after, CursorMark{}).size();

            const std::string bytes = renderer.frame(after, CursorMark{});
            terminal.feed(bytes);
            expect_shows(terminal, after, setup.mode);
            const bool cleared = bytes.find("\x1b[2J") != std::string::npos;
            EXPECT_EQ(cleared, c.clear && setup.bce) << bytes.size() << " bytes";
            if (setup.bce) {
                EXPECT_LE(bytes.size(), redraw + 4) << "never more than a clear and redraw";
            }
        }
    }
}

TEST(Renderer, PaletteChangeResendsExactlyTheCellsOfThatAttribute) {
    for (const ColorSetup& setup : setups) {
        SCOPED_TRACE(setup.name);
        TextScreen screen = typical_screen();
        Renderer renderer(profile_of(setup.mode, setup.bce), GlyphTable::utf8());
        renderer.terminal_entered();
        ReplayTerminal terminal(console::screen_rows, console::screen_columns, setup.bce);
        terminal.feed(renderer.frame(screen, CursorMark{}));

        // Green 63 for attribute 3: a different colour in every mode (its
        // old colour was a cyan-grey).
        screen.set_palette(3, 256 * 63);
        terminal.feed(renderer.frame(screen, CursorMark{}));
        expect_shows(terminal, screen, setup.mode);
        // Blanks between them may be written again where that is cheaper
        // than a cursor move; no other glyph is.
        int unexpected = 0;
        for (int row = 1; row <= console::screen_rows; ++row)
            for (int column = 1; column <= console::screen_columns; ++column) {
                const console::Cell& cell = screen.cell(row, column);
                if (cell.code == ' ') continue;
                const bool should = cell.attribute == 3;
                if (terminal.written(row, column) != should && ++unexpected <= 3)
                    ADD_FAILURE() << "row " << row << " column " << column << (should ? " not resent" : " resent");
            }

        // Entry 0 is every cell's background: the whole screen changes.
        screen.set_palette(0, 0);
        const std::string all = renderer.frame(screen, CursorMark{});
        terminal.feed(all);
        expect_shows(terminal, screen, setup.mode);
        EXPECT_NE(all.find("\x1b[2J"), std::string::npos) << "a full clear in the new background";
    }
}

// The renderer keeps the colours it has shown in a table of at most 256;
// a long run of new palettes (far more colours than that in all) must
// leave every cell in its right colour, a new palette's and an old one's
// alike.
TEST(Renderer, ColoursStayRightThroughManyPalettes) {
    for (const ColorSetup& setup : setups) {
        SCOPED_TRACE(setup.name);
        TextScreen screen = typical_screen();
        Renderer renderer(profile_of(setup.mode, setup.bce), GlyphTable::utf8());
        renderer.terminal_entered();
        ReplayTerminal terminal(console::screen_rows, console::screen_columns, setup.bce);
        std::mt19937 random(7);
        for (int round = 0; round < 60; ++round) {
            // Some entries new (the background now and then), some kept.
            for (int attribute = round % 7 == 0 ? 0 : 1; attribute < 16; ++attribute)
                if (random() % 3 != 0) {
                    const auto level = [&] { return static_cast<std::int32_t>(random() % 64); };
                    screen.set_palette(attribute, level() + 256 * level() + 65536 * level());
                }
            for (int k = 0; k < 20; ++k) {
                screen.locate(1 + static_cast<int>(random() % 29), 1 + static_cast<int>(random() % 70));
                screen.set_color(static_cast<int>(random() % 16));
                screen.put_text("x1-");
            }
            terminal.feed(renderer.frame(screen, CursorMark{}));
            expect_shows(terminal, screen, setup.mode);
            if (HasFailure()) return;
        }
    }
}

TEST(Renderer, BlanksToTheEndOfARowCostOneEraseWhereTheTerminalHasBce) {
    for (bool bce : {true, false}) {
        SCOPED_TRACE(bce ? "bce" : "no bce");
        TextScreen screen = typical_screen();
        Renderer renderer(profile_of(ColorMode::indexed256, bce), GlyphTable::utf8());
        renderer.terminal_entered();
        ReplayTerminal terminal(console::screen_rows, console::screen_columns, bce);
        terminal.feed(renderer.frame(screen, CursorMark{}));
        screen.locate(7, 20);
        screen.put_text(std::string(61, ' '));
        const std::string bytes = renderer.frame(screen, CursorMark{});
        terminal.feed(bytes);
        expect_shows(terminal, screen, ColorMode::indexed256);
        if (bce) {
            EXPECT_NE(bytes.find("\x1b[K"), std::string::npos) << escaped(bytes);
            EXPECT_LE(bytes.size(), 11u) << escaped(bytes);
        } else {
            EXPECT_EQ(bytes.find("\x1b[K"), std::string::npos) << escaped(bytes);
        }
    }
}

TEST(Renderer, FramesNeverResetAttributesMidway) {
    TextScreen screen = typical_screen();
    Renderer renderer(profile_of(ColorMode::indexed256), GlyphTable::utf8());
    renderer.terminal_entered();
    std::string all = renderer.frame(screen, CursorMark{});
    screen.set_palette(0, 63);
    all += renderer.frame(screen, CursorMark{});
    screen.clear_screen();
    all += renderer.frame(screen, CursorMark{});
    EXPECT_EQ(all.find("\x1b[0m"), std::string::npos);
    EXPECT_EQ(all.find("\x1b[m"), std::string::npos);
}

// Codes 0..255, the C0 range and 127 above all, reach the terminal only as
// glyphs: no byte of a cell becomes a control or starts an escape.
TEST(Renderer, EveryCodeArrivesAsItsGlyph) {
    TextScreen screen;
    screen.open_screen();
    screen.set_color(7);
    for (int code = 0; code < 256; ++code) {
        screen.locate(1 + code / 64 * 2, 1 + code % 64);
        screen.put_char(static_cast<std::uint8_t>(code));
    }
    Renderer renderer(profile_of(ColorMode::indexed256), GlyphTable::utf8());
    renderer.terminal_entered();
    ReplayTerminal terminal(console::screen_rows, console::screen_columns, true);
    const std::string bytes = renderer.frame(screen, CursorMark{});
    terminal.feed(bytes);
    expect_shows(terminal, screen, ColorMode::indexed256);
    for (unsigned char b : bytes) {
        const bool allowed = b >= 0x20 || b == 0x1b || b == '\r' || b == '\b';
        EXPECT_TRUE(allowed) << "raw control byte " << int(b);
    }
    EXPECT_EQ(terminal.cell(1, 22).glyph, "\u00A7");
    EXPECT_EQ(terminal.cell(5, 49).glyph, "\u2591");  // 176 = 2 * 64 + 48
}

// Sets LC_CTYPE for one test and puts back the one before.
class CtypeLocale {
public:
    CtypeLocale() : previous_(std::setlocale(LC_CTYPE, nullptr)) {}
    ~CtypeLocale() { std::setlocale(LC_CTYPE, previous_.c_str()); }
    CtypeLocale(const CtypeLocale&) = delete;
    CtypeLocale& operator=(const CtypeLocale&) = delete;
    bool set(const char* name) { return std::setlocale(LC_CTYPE, name) != nullptr; }

private:
    std::string previous_;
};

TEST(Glyphs, OutsideUtf8EveryGlyphIsPlain) {
    CtypeLocale locale;
    ASSERT_TRUE(locale.set("C"));
    const GlyphTable plain = GlyphTable::current_locale();
    for (int code = 0; code < 256; ++code) {
        const std::string& bytes = plain.bytes(static_cast<std::uint8_t>(code));
        SCOPED_TRACE("code " + std::to_string(code));
        ASSERT_EQ(bytes.size(), 1u);
        EXPECT_GE(bytes[0], 0x20);
        EXPECT_LT(bytes[0], 0x7f);
    }
    EXPECT_EQ(plain.bytes('A'), "A");
    EXPECT_EQ(plain.bytes(0), " ");
    EXPECT_EQ(plain.bytes(176), "#");
    EXPECT_EQ(plain.bytes(21), "?");
    EXPECT_EQ(plain.bytes(27), "?") << "the escape code's arrow has no ASCII form";
}

// Needs a Latin-1 locale (locale-gen en_US ISO-8859-1); skipped where there
// is none, except in CI, which generates one.
TEST(Glyphs, OutsideUtf8TheLocalesOwnWhereItHasThem) {
    CtypeLocale locale;
    if (!locale.set("en_US.ISO-8859-1") && !locale.set("de_DE.ISO-8859-1")) {
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string_view(ci) == "true") FAIL() << "no Latin-1 locale installed (CI=true)";
        GTEST_SKIP() << "no Latin-1 locale installed";
    }
    const GlyphTable latin1 = GlyphTable::current_locale();
    EXPECT_EQ(latin1.bytes(21), "\xA7") << "the section sign is Latin-1's own";
    EXPECT_EQ(latin1.bytes(130), "\xE9") << "e acute";
    EXPECT_EQ(latin1.bytes(176), "#");
    EXPECT_EQ(latin1.bytes(255), "\xA0");
}

TEST(Renderer, CursorMarkShowsWithTheModesShapeOnlyWhenItChanges) {
    struct Row {
        CursorShapes shapes;
        const char* overwrite;
        const char* insert;
    };
    const Row rows[] = {
        {CursorShapes::decscusr, "decscusr 4", "decscusr 2"},
        {CursorShapes::linux_console, "linux 2", "linux 6"},
        {CursorShapes::none, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.overwrite);
        TextScreen screen = typical_screen();
        Renderer renderer(profile_of(ColorMode::indexed256, true, row.shapes), GlyphTable::utf8());
        renderer.terminal_entered();
        ReplayTerminal terminal(console::screen_rows, console::screen_columns, true);
        terminal.cursor_visible = false;
        terminal.feed(renderer.frame(screen, CursorMark{}));
        EXPECT_FALSE(terminal.cursor_visible);

        CursorMark mark{true, false, {12, 43}};
        terminal.feed(renderer.frame(screen, mark));
        EXPECT_TRUE(terminal.cursor_visible);
        EXPECT_EQ(terminal.cursor_shape, row.overwrite);
        EXPECT_EQ(terminal.cursor_row(), 12);
        EXPECT_EQ(terminal.cursor_column(), 43);

        // Typing while the mark shows: the cursor is not switched off and on.
        screen.locate(12, 43);
        screen.put_char('5');
        mark.position = {12, 44};
        const std::string typed = renderer.frame(screen, mark);
        terminal.feed(typed);
        EXPECT_EQ(typed.find("?25"), std::string::npos) << escaped(typed);
        EXPECT_EQ(terminal.cursor_column(), 44);
        EXPECT_EQ(renderer.frame(screen, mark), "");

        // A glyph in column 80 leaves the terminal's cursor waiting to wrap:
        // a mark just left of it must still land right.
        screen.locate(12, 80);
        screen.put_char('6');
        mark.position = {12, 79};
        terminal.feed(renderer.frame(screen, mark));
        EXPECT_EQ(terminal.cursor_row(), 12);
        EXPECT_EQ(terminal.cursor_column(), 79);

        mark.insert = true;
        terminal.feed(renderer.frame(screen, mark));
        EXPECT_EQ(terminal.cursor_shape, row.insert);

        terminal.feed(renderer.frame(screen, CursorMark{}));
        EXPECT_FALSE(terminal.cursor_visible);
        expect_shows(terminal, screen, ColorMode::indexed256);
    }
}

TEST(Renderer, SmallTerminalShowsTheNoticeAndRepaintsWhenLargeEnough) {
    struct Row {
        int rows, columns;
        bool notice;
    };
    const Row rows[] = {{20, 60, true}, {30, 79, true}, {29, 80, true}, {30, 80, false}, {40, 100, false}};
    for (bool bce : {true, false}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(row.columns) + " x " + std::to_string(row.rows) + (bce ? " bce" : ""));
            TextScreen screen = typical_screen();
            Renderer renderer(profile_of(ColorMode::indexed256, bce), GlyphTable::utf8());
            renderer.terminal_entered();
            renderer.set_terminal_size(row.rows, row.columns);
            ReplayTerminal terminal(row.rows, row.columns, bce);
            terminal.cursor_visible = false;  // as the terminal was entered
            terminal.feed(renderer.frame(screen, CursorMark{true, false, {3, 3}}));
            if (row.notice) {
                const std::string notice = "noimd needs 80 x 30; this terminal is " + std::to_string(row.columns) +
                                           " x " + std::to_string(row.rows);
                std::string shown;
                for (int c = 1; c <= static_cast<int>(notice.size()); ++c) shown += terminal.cell(1, c).glyph;
                EXPECT_EQ(shown, notice);
                EXPECT_EQ(terminal.cell(2, 5).glyph, " ") << "nothing of the screen is drawn";
                EXPECT_FALSE(terminal.cursor_visible);
                EXPECT_EQ(renderer.frame(screen, CursorMark{}), "") << "the notice is drawn once";
                continue;
            }
            expect_shows(terminal, screen, ColorMode::indexed256);
            // Beyond 80 x 30 the terminal shows the background colour.
            const std::string background = expected_sgr(ColorMode::indexed256, screen.palette(0), true);
            for (int r = 1; r <= row.rows; ++r)
                for (int c = 1; c <= row.columns; ++c)
                    if (r > 30 || c > 80) {
                        ASSERT_EQ(terminal.cell(r, c).bg, background) << r << ", " << c;
                    }
        }
    }
    // Shrinking and growing back brings the whole screen again.
    TextScreen screen = typical_screen();
    Renderer renderer(profile_of(ColorMode::indexed256), GlyphTable::utf8());
    renderer.terminal_entered();
    ReplayTerminal terminal(30, 80, true);
    terminal.feed(renderer.frame(screen, CursorMark{}));
    renderer.set_terminal_size(20, 60);
    terminal.feed(renderer.frame(screen, CursorMark{}));
    screen.locate(3, 3);
    screen.put_text("typed while small");
    EXPECT_EQ(renderer.frame(screen, CursorMark{}), "");
    renderer.set_terminal_size(30, 80);
    terminal.feed(renderer.frame(screen, CursorMark{}));
    expect_shows(terminal, screen, ColorMode::indexed256);
}

// The notice wraps at word breaks over the rows there are; the sizes stay
// whole where that fits, and what fits nowhere is cut.
TEST(Renderer, SizeNoticeWrapsOverTheRows) {
    const struct {
        int rows, columns;
        std::vector<std::string> lines;
    } rows[] = {
        {20, 60, {"noimd needs 80 x 30; this terminal is 60 x 20"}},
        {29, 44, {"noimd needs 80 x 30; this terminal is", "44 x 29"}},
        {29, 40, {"noimd needs 80 x 30; this terminal is", "40 x 29"}},
        {3, 20, {"noimd needs 80 x 30;", "this terminal is", "20 x 3"}},
        // Sizes kept whole would take six rows: plain word breaks.
        {5, 10, {"noimd", "needs 80 x", "30; this", "terminal", "is 10 x 5"}},
        {2, 20, {"noimd needs 80 x 30;", "this terminal is 20"}},
        {3, 4, {"noim", "d", "need"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.columns) + " x " + std::to_string(row.rows));
        EXPECT_EQ(Renderer::size_notice_lines(row.rows, row.columns), row.lines);
    }
    // Drawn one line per row from the top left, nothing beyond the width.
    Renderer renderer(profile_of(ColorMode::indexed256), GlyphTable::utf8());
    renderer.terminal_entered();
    renderer.set_terminal_size(3, 20);
    ReplayTerminal terminal(3, 20, true);
    terminal.feed(renderer.frame(typical_screen(), CursorMark{}));
    const char* expected[] = {"noimd needs 80 x 30;", "this terminal is    ", "20 x 3              "};
    for (int r = 1; r <= 3; ++r) {
        std::string shown;
        for (int c = 1; c <= 20; ++c) shown += terminal.cell(r, c).glyph;
        EXPECT_EQ(shown, expected[r - 1]) << "row " << r;
    }
}

// Without background-colour erase the area beyond 80 x 30 is written as
// blanks. With a sink the frame comes in pieces of bounded size (the last
// one holds the 80 x 30 screen as well) that add up to the same bytes, and a
// window beyond 4096 x 4096 is filled as that size.
TEST(Renderer, FillBeyondTheScreenComesInBoundedPieces) {
    const TextScreen screen = typical_screen();
    auto frame_in_pieces = [&](int rows, int columns, std::size_t& largest, std::size_t& pieces) {
        Renderer renderer(profile_of(ColorMode::indexed256, false), GlyphTable::utf8());
        renderer.terminal_entered();
        renderer.set_terminal_size(rows, columns);
        std::string all;
        largest = 0;
        pieces = 0;
        renderer.set_sink([&](const std::string& piece) {
            all += piece;
            largest = std::max(largest, piece.size());
            ++pieces;
        });
        const std::string rest = renderer.frame(screen, CursorMark{});
        largest = std::max(largest, rest.size());
        return all + rest;
    };
    std::size_t largest = 0, pieces = 0;
    Renderer whole(profile_of(ColorMode::indexed256, false), GlyphTable::utf8());
    whole.terminal_entered();
    whole.set_terminal_size(400, 300);
    EXPECT_EQ(frame_in_pieces(400, 300, largest, pieces), whole.frame(screen, CursorMark{}));
    EXPECT_GE(pieces, 1u);
    const std::size_t bound = Renderer::piece_size + 16 * 1024;
    EXPECT_LE(largest, bound);

    const std::string huge = frame_in_pieces(65535, 65535, largest, pieces);
    EXPECT_LE(largest, bound);
    const std::size_t blanks = static_cast<std::size_t>(std::count(huge.begin(), huge.end(), ' '));
    const std::size_t outside = std::size_t{4096} * 4096 - 80 * 30;
    EXPECT_GE(blanks, outside);
    EXPECT_LT(blanks, outside + 80 * 30);
    EXPECT_NE(huge.find("\x1b[4096H"), std::string::npos) << "row 4096 not filled";
    EXPECT_EQ(huge.find("\x1b[4097"), std::string::npos) << "filled beyond row 4096";
}

}  // namespace
}  // namespace noimd::terminal
