/*
 * Drives the text screen through its cursor, viewport, colour and palette calls and reads the
 * result back by cell, row and cursor position. Rows run from 1 to 30 and columns from 1 to 80.
 * Filling column 80 does not move to the next row yet: the wrap stays pending until something more
 * is written, and many cases here turn on that. Where two ways of writing must agree, one screen
 * is prepared and copied, each copy is written in its own way, and the copies are compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/text_screen.h"
#include "failure/run_failure.h"

using noimd::RunFailure;
using noimd::console::CursorPosition;
using noimd::console::TextScreen;

namespace {

TextScreen opened() {
    TextScreen screen;
    screen.open_screen();
    return screen;
}

}  // namespace

TEST(TextScreen, OpenLeavesDefaults) {
    TextScreen screen = opened();
    EXPECT_EQ(screen.view_top(), 1);
    EXPECT_EQ(screen.view_bottom(), 29);
    EXPECT_EQ(screen.cursor_position(), (CursorPosition{1, 1}));
    EXPECT_EQ(screen.color(), 15);
    // Row 28 differs from the 29 a first open sets, so a second open that reset the viewport would
    // show in the check below.
    screen.set_view_rows(1, 28);
    screen.print_line("x");
    screen.open_screen();  // a second open changes nothing
    EXPECT_EQ(screen.view_bottom(), 28);
    EXPECT_EQ(screen.cell(1, 1).code, 'x');
}

TEST(TextScreen, Row30OutsideViewportScrollsViewport) {
    TextScreen screen = opened();
    screen.locate(1, 1);
    screen.print_line("top");
    screen.locate(30, 1);
    // Row 30 can be written although the viewport ends at 29. Ending the line there scrolls the
    // viewport by one row and leaves the cursor on its bottom row, while row 30 keeps its text.
    screen.print_line(std::string(76, 'k'));
    EXPECT_EQ(screen.row_text(30).substr(0, 76), std::string(76, 'k'));
    EXPECT_EQ(screen.cursor_position(), (CursorPosition{29, 1}));
    EXPECT_EQ(screen.row_text(1), std::string(80, ' '));  // "top" scrolled away
}

TEST(TextScreen, ViewportOneTo28LeavesRows29And30) {
    TextScreen screen = opened();
    screen.set_view_rows(1, 30);
    screen.locate(29, 1);
    screen.print_line("u");
    EXPECT_EQ(screen.cursor_position(), (CursorPosition{30, 1}));
    screen.set_view_rows(1, 28);
    // With the viewport ending at 28, row 29 is outside it and refused, yet row 30, just as far
    // outside, can still be reached.
    EXPECT_THROW(screen.locate(29, 1), RunFailure);
    screen.locate(30, 1);
    screen.print_line("bar");
    EXPECT_EQ(screen.cursor_position(), (CursorPosition{28, 1}));
    EXPECT_EQ(screen.cell(29, 1).code, 'u');
    EXPECT_EQ(screen.cell(30, 1).code, 'b');
}

TEST(TextScreen, FitRuleAndPendingWrap) {
    struct Case {
        int column;
        int length;
        bool print_line;
        CursorPosition first;  // where the text starts
        CursorPosition after;
    };
    // From column 75 six cells are left (75 to 80). print_line moves all ten characters to row 6
    // and ends on row 7; put_text splits them 6 and 4 and stops at column 5 of row 6. From column
    // 71 the ten fill the row exactly, and the pending wrap and the line's end together must
    // advance one row, not two.
    const Case cases[] = {
        {75, 10, true, {6, 1}, {7, 1}},   // does not fit: whole on the next row
        {75, 10, false, {5, 75}, {6, 5}}, // put_text: 6 here, 4 there
        {71, 10, true, {5, 71}, {6, 1}},  // fits exactly: one advance
        {1, 80, true, {5, 1}, {6, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << " length " << c.length);
        TextScreen screen = opened();
        screen.locate(5, c.column);
        std::string text(static_cast<std::size_t>(c.length), 'z');
        if (c.print_line) screen.print_line(text); else screen.put_text(text);
        EXPECT_EQ(screen.cell(c.first.row, c.first.column).code, 'z');
        EXPECT_EQ(screen.cursor_position(), c.after);
    }
}

// A text put at once leaves the screen as its characters put one by one do:
// within a row, across the pending wrap, through a scroll of the viewport and
// from row 30, which is outside it.
TEST(TextScreen, PutTextIsPutCharForEachCharacter) {
    struct Case {
        int top, bottom;
        int row, column;
        int length;
    };
    // The '<' put first takes a cell, so the text starts one column later than listed: column 61
    // with length 20 leaves 19 cells, and the last letter wraps. Length 0 must leave the cursor as
    // it was.
    const Case cases[] = {
        {1, 29, 5, 10, 20},  {1, 29, 5, 61, 20},  {1, 29, 5, 75, 10},   {1, 29, 28, 70, 100},
        {1, 29, 29, 1, 250}, {1, 30, 30, 79, 5},  {1, 28, 30, 60, 200}, {10, 10, 10, 3, 170},
        {1, 29, 7, 80, 1},   {1, 29, 7, 80, 2},   {1, 29, 3, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "viewport " << c.top << "-" << c.bottom << " at " << c.row << ","
                                        << c.column << " length " << c.length);
        TextScreen at_once = opened();
        at_once.set_view_rows(1, 30);
        // Neighbouring rows get different letters, so a scroll too many or too few shows in the
        // row texts.
        for (int row = 1; row <= 30; ++row) at_once.print_line(std::string(80, static_cast<char>('A' + row % 26)));
        at_once.set_view_rows(c.top, c.bottom);
        at_once.locate(c.row, c.column);
        at_once.put_char('<');  // the cursor at column 81 where the cell was the last one
        at_once.set_color(3);
        // Copied only after the cursor, a possible pending wrap and the colour are set, so both
        // screens start from the same state.
        TextScreen one_by_one = at_once;
        std::string text;
        for (int i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
        at_once.put_text(text);
        for (char ch : text) one_by_one.put_char(static_cast<std::uint8_t>(ch));
        // All 30 rows are compared, not just the viewport's, to catch a scroll that moves rows
        // outside it.
        for (int row = 1; row <= 30; ++row) {
            EXPECT_EQ(at_once.row_text(row), one_by_one.row_text(row)) << "row " << row;
            EXPECT_EQ(at_once.row_attributes(row), one_by_one.row_attributes(row)) << "row " << row;
        }
        EXPECT_EQ(at_once.cursor_position(), one_by_one.cursor_position());
    }
}

// A right-aligned text and blanks are put_text of the blanks and the text,
// from within a row, up to its end, across it (the viewport's bottom row
// scrolling), from the pending wrap, and for a text as wide as the width or
// wider.
TEST(TextScreen, RightAlignedAndBlanksAreThePutTextOfTheirCharacters) {
    struct Case {
        int row, column;
        std::size_t width;
        std::string text;
    };
    // Width 8 for "-12.5" means three blanks and five characters. From column 73 they end exactly
    // at column 80; from column 75 only six cells are left, so ".5" goes to the next row.
    const Case cases[] = {
        {5, 10, 8, "-12.5"}, {5, 73, 8, "-12.5"}, {5, 75, 8, "-12.5"},  {29, 76, 9, "  ~3.0"},
        {7, 80, 3, "x"},     {9, 20, 3, "12345"}, {9, 20, 5, "12345"},  {9, 20, 6, ""},
        {3, 1, 0, ""},       {29, 80, 4, "ab"},   {28, 80, 120, "tail"},
    };
    for (const bool pending_wrap : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "at " << c.row << "," << c.column << (pending_wrap ? " then 81" : "")
                                            << " width " << c.width << " \"" << c.text << "\"");
            TextScreen aligned = opened();
            for (int row = 1; row <= 29; ++row) aligned.print_line(std::string(80, static_cast<char>('A' + row % 26)));
            // In the second pass the listed column is not used: the '<' fills column 80, and the
            // writing starts from the pending wrap.
            aligned.locate(c.row, pending_wrap ? 80 : c.column);
            if (pending_wrap) aligned.put_char('<');
            aligned.set_color(3);
            TextScreen blanks = aligned;
            TextScreen by_text = aligned;
            // The sizes are unsigned, so 3 - 5 would wrap to a huge count; a text wider than the
            // width gets no blanks and is expected whole.
            const std::size_t fill = c.width > c.text.size() ? c.width - c.text.size() : 0;
            aligned.put_right_aligned(c.text, c.width);
            blanks.put_blanks(fill);
            blanks.put_text(c.text);
            by_text.put_text(std::string(fill, ' ') + c.text);
            for (int row = 1; row <= 30; ++row) {
                EXPECT_EQ(aligned.row_text(row), by_text.row_text(row)) << "row " << row;
                EXPECT_EQ(aligned.row_attributes(row), by_text.row_attributes(row)) << "row " << row;
                EXPECT_EQ(blanks.row_text(row), by_text.row_text(row)) << "row " << row;
            }
            EXPECT_EQ(aligned.cursor_position(), by_text.cursor_position());
            EXPECT_EQ(blanks.cursor_position(), by_text.cursor_position());
        }
    }
}

TEST(TextScreen, ArgumentChecks) {
    TextScreen screen = opened();
    EXPECT_THROW(screen.set_color(16), RunFailure);
    EXPECT_NO_THROW(screen.set_color(15));
    // The colour is one number with a byte for each component. 64 would fit the byte but is
    // refused as a component; 1 << 24, below, sets a bit above all three.
    EXPECT_THROW(screen.set_palette(3, 64 << 8), RunFailure);
    EXPECT_THROW(screen.set_palette(16, 0), RunFailure);
    EXPECT_THROW(screen.set_palette(3, 1 << 24), RunFailure);
    // -1 is accepted although it is no packed colour, and the entry then holds its default.
    screen.set_palette(3, -1);
    EXPECT_EQ(screen.palette(3), TextScreen::default_palette()[3]);
    // 40 * 65536 puts 40 in the third byte, which is the last component of Rgb6.
    screen.set_palette(0, 40 * 65536);
    EXPECT_EQ(screen.palette(0), (noimd::console::Rgb6{0, 0, 40}));
    EXPECT_THROW(screen.locate(0, 1), RunFailure);
    EXPECT_THROW(screen.locate(1, 81), RunFailure);
    EXPECT_THROW(screen.set_view_rows(5, 4), RunFailure);
    EXPECT_THROW(screen.set_view_rows(1, 31), RunFailure);
}

TEST(TextScreen, ClearAndOneRowViewport) {
    TextScreen screen = opened();
    screen.set_view_rows(1, 30);
    for (int row = 1; row <= 30; ++row) { screen.locate(row, 1); screen.put_text("r"); }
    screen.set_view_rows(10, 10);
    screen.locate(10, 3);
    screen.new_line();  // a one-row viewport is simply blanked
    EXPECT_EQ(screen.row_text(10), std::string(80, ' '));
    EXPECT_EQ(screen.cell(11, 1).code, 'r');
    screen.set_view_rows(1, 28);
    // With the argument 1, row 30 is blanked but row 29, below the viewport, keeps its text; the
    // call without an argument clears that too and puts the cursor at 1,1.
    screen.clear_screen(1);
    EXPECT_EQ(screen.cell(30, 1).code, ' ');
    EXPECT_EQ(screen.cell(29, 1).code, 'r');
    screen.clear_screen();
    EXPECT_EQ(screen.cell(29, 1).code, ' ');
    EXPECT_EQ(screen.cursor_position(), (CursorPosition{1, 1}));
}

TEST(TextScreen, CursorBackWrapsToColumn80) {
    TextScreen screen = opened();
    screen.locate(4, 1);
    screen.cursor_back();
    EXPECT_EQ(screen.cursor_position(), (CursorPosition{3, 80}));
}
