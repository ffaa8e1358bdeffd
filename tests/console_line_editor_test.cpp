/*
 * Runs edit_line on scripted keys and checks what it returns and what it leaves on the screen.
 * Editing opens a screen, places the cursor where the line is to start, queues the keys in the
 * backend and calls edit_line, which reads them through the console. Results are then seen from
 * two sides: the console's own screen holds the final cells and cursor, while the backend holds
 * what was last presented, the cursor mark and the bell count. A script has to end in Enter or
 * Ctrl+C, because running out of events is itself a failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/line_editor.h"
#include "testsupport/scripted_backend.h"
#include "failure/run_failure.h"

using noimd::RunFailure;
using noimd::console::Console;
using noimd::console::CursorMark;
using noimd::console::CursorPosition;
using noimd::console::edit_line;
using noimd::console::KeyPress;
using noimd::console::ProgramBreak;
using noimd::console::ScriptedBackend;
namespace keys = noimd::console::keys;

namespace {

// '@' is 64, so 'R' (82) gives 18 and ']' (93) gives 29. Letters must be capitals: a small 'a'
// (97) would give 33, which is '!'.
KeyPress ctrl(char letter) { return keys::ch(static_cast<char>(letter - '@')); }

std::vector<KeyPress> typed(std::string_view text) {
    std::vector<KeyPress> out;
    for (char c : text) out.push_back(keys::ch(c));
    return out;
}

// The two operators let a script read from left to right as text and keys. The left operand has to
// be a vector already, so scripts that begin with a special key use a braced list instead.
std::vector<KeyPress> operator+(std::vector<KeyPress> a, const std::vector<KeyPress>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<KeyPress> operator+(std::vector<KeyPress> a, KeyPress b) {
    a.push_back(b);
    return a;
}

// One line edited on an opened screen: every key is its own key-down event,
// so the screen and the cursor mark are presented before each of them.
struct Editing {
    // Declared before the console because members are constructed in this order and the console is
    // built on the backend.
    ScriptedBackend backend;
    Console console{backend};

    // Rows and columns count from 1. The cursor position set here is where edit_line starts the
    // line.
    Editing(int row, int column) {
        console.screen().open_screen();
        console.screen().locate(row, column);
    }
    // The keys must include the final Enter; without it the events run out and edit_line throws.
    std::string run(const std::vector<KeyPress>& keys) {
        for (KeyPress key : keys) backend.key(key);
        return edit_line(console);
    }
    // Reads the console's screen, not the presented one, and stays within one row: a line that
    // runs on has to be checked row by row.
    std::string cells(int row, int column, std::size_t length) const {
        return console.screen().row_text(row).substr(static_cast<std::size_t>(column - 1), length);
    }
};

// Far enough left that no line in the tables reaches column 80, so the mark's column is simply
// start_column plus the cursor offset.
constexpr int start_row = 5;
constexpr int start_column = 11;

}  // namespace

// Keys in; the line, the editing position and the mode seen at the wait for
// Enter, and the beeps, out.
TEST(LineEditor, KeyTable) {
    using namespace keys;
    // The cursor is an offset into the text counted from 0, so 3 in "abc" is the place after the
    // last character.
    struct Case {
        const char* name;
        std::vector<KeyPress> keys;  // Enter is added
        std::string text;
        std::size_t cursor;
        bool insert;
        int bells;
    };
    // In "editing keys keep insert", Home ends the first insert mode, so the second Ins turns it
    // on again rather than off; Del and Tab then leave it on. In "Tab overwrites", the cursor goes
    // from 1 to 8 and the seven characters b to h become blanks, while "Tab inserts" puts seven
    // blanks in front of b.
    const std::vector<Case> cases = {
        {"typing appends", typed("abc"), "abc", 3, false, 0},
        {"overwrite replaces", typed("abc") + Home + typed("x"), "xbc", 1, false, 0},
        {"insert moves the rest", typed("abc") + Home + Ins + typed("x"), "xabc", 1, true, 0},
        {"Ctrl+R toggles like Ins", typed("abc") + Home + ctrl('R') + typed("x"), "xabc", 1, true, 0},
        {"Ins twice is overwrite", typed("ab") + Home + Ins + Ins + typed("x"), "xb", 1, false, 0},
        {"overwrite at the end appends", typed("ab") + Left + typed("xyz"), "axyz", 4, false, 0},
        {"Backspace deletes left", typed("abc") + Left + Backspace, "ac", 1, false, 0},
        {"Backspace at 0 deletes at the cursor", typed("abc") + Home + Backspace, "bc", 0, false, 0},
        {"Backspace on an empty line", {Backspace}, "", 0, false, 0},
        {"Del at the cursor", typed("abc") + Home + Del, "bc", 0, false, 0},
        {"Del at the end does nothing", typed("abc") + Del, "abc", 3, false, 0},
        {"editing keys keep insert", {Ins, ch('a'), ch('b'), Backspace, Home, Ins, Del, Tab}, "        ", 8, true, 0},
        {"Left stops at 0", typed("ab") + Home + Left + ctrl(']'), "ab", 0, false, 0},
        {"Ctrl+] is Left", typed("ab") + ctrl(']'), "ab", 1, false, 0},
        {"Right moves inside", typed("abc") + Home + Right, "abc", 1, false, 0},
        {"Right at the end appends a space", typed("ab") + Right, "ab ", 3, false, 0},
        {"Ctrl+\\ is Right", typed("ab") + ctrl('\\') + ctrl('\\'), "ab  ", 4, false, 0},
        {"moving leaves insert", typed("abc") + Ins + Left, "abc", 2, false, 0},
        {"Right leaves insert", typed("abc") + Home + Ins + Right, "abc", 1, false, 0},
        {"Ctrl+K and Ctrl+N", typed("abc") + ctrl('K') + Right + Ins + ctrl('N'), "abc", 3, false, 0},
        {"Home and End", typed("abc") + Home + End, "abc", 3, false, 0},
        {"Ctrl+End cuts the rest", typed("abcdef") + Home + Right + Right + Ins + CtrlEnd, "ab", 2, false, 0},
        {"Ctrl+E cuts the rest", typed("abcdef") + Left + Left + ctrl('E'), "abcd", 4, false, 0},
        {"Esc erases, entry goes on", typed("abc") + Ins + Esc + typed("5"), "5", 1, false, 0},
        {"Ctrl+U erases", typed("abc") + CtrlU, "", 0, false, 0},
        {"Tab from 0", {Tab}, "        ", 8, false, 0},
        {"Tab to the next multiple of 8", typed("abc") + Tab + typed("x"), "abc     x", 9, false, 0},
        {"Tab overwrites", typed("abcdefghij") + Home + Right + Tab, "a       ij", 8, false, 0},
        {"Tab inserts", typed("abcdefghij") + Home + Right + Ins + Tab, "a       bcdefghij", 8, true, 0},
        {"Ctrl+J does nothing but leave insert", typed("ab") + Ins + ctrl('J'), "ab", 2, false, 0},
        {"function keys do nothing", typed("ab") + Ins + F1 + sc(68) + sc(133) + sc(134) + ctrl('T'), "ab", 2, true, 0},
        {"keys that beep", typed("ab") + Up + Down + PgUp + PgDn + sc(119) + sc(118) + AltY, "ab", 2, false, 7},
        {"control characters that beep", typed("ab") + ctrl('G') + ctrl('L') + keys::ch(30) + keys::ch(31), "ab", 2, false, 4},
        {"control characters typed as text",
         {ctrl('A'), ctrl('D'), ctrl('O'), ctrl('P'), ctrl('Q'), ctrl('S'), ctrl('V'), ctrl('Z')},
         "\x01\x04\x0f\x10\x11\x13\x16\x1a", 8, false, 0},
        {"codes above 127", {keys::ch('\xb0'), keys::ch('\xff')}, "\xb0\xff", 2, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editing editing(start_row, start_column);
        EXPECT_EQ(editing.run(c.keys + Enter), c.text);
        // Still the mark from the wait for Enter, since nothing has been presented after that key.
        // It has to be read before the present() below replaces it.
        const CursorMark mark = editing.backend.shown_mark();
        EXPECT_TRUE(mark.shown);
        EXPECT_EQ(mark.insert, c.insert);
        EXPECT_EQ(mark.position, (CursorPosition{start_row, start_column + static_cast<int>(c.cursor)}));
        EXPECT_EQ(editing.backend.bells(), c.bells);
        // The echo matches the returned line, and the line ends the mark.
        EXPECT_EQ(editing.cells(start_row, start_column, c.text.size() + 1), c.text + " ");
        editing.console.present();
        EXPECT_FALSE(editing.backend.shown_mark().shown);
    }
}

TEST(LineEditor, WordMoves) {
    using namespace keys;
    // Words are runs of letters and digits; everything else separates.
    const std::string text = "12 ab.cd  ef";
    struct Case {
        std::vector<KeyPress> moves;
        std::size_t cursor;
    };
    // Words start at offsets 0, 3, 6 and 10, and typing leaves the cursor at the end, 12. Repeated
    // moves left thus give 10, 6, 3, 0 and then stay at 0; moves right from Home give 3, 6, 10, 12
    // and then stay at 12.
    const std::vector<Case> cases = {
        {{CtrlLeft}, 10},
        {{CtrlLeft, CtrlLeft}, 6},
        {{ctrl('B'), ctrl('B'), ctrl('B')}, 3},
        {{CtrlLeft, CtrlLeft, CtrlLeft, CtrlLeft, CtrlLeft}, 0},
        {{Left, CtrlLeft}, 10},   // from inside a word: its own start
        {{Home, CtrlRight}, 3},
        {{Home, ctrl('F'), ctrl('F')}, 6},
        {{Home, CtrlRight, CtrlRight, CtrlRight}, 10},
        {{Home, CtrlRight, CtrlRight, CtrlRight, CtrlRight, CtrlRight}, 12},
        {{Home, Right, Right, Right, Right, CtrlRight}, 6},  // from inside "ab"
        {{Left, Left, Left, CtrlLeft}, 6},  // from the blanks after "cd"
        {{Ins, CtrlLeft}, 10},  // and insert mode ends
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "expected cursor " << c.cursor);
        Editing editing(start_row, start_column);
        EXPECT_EQ(editing.run(typed(text) + c.moves + Enter), text);
        EXPECT_EQ(editing.backend.shown_mark().position.column - start_column, static_cast<int>(c.cursor));
        EXPECT_FALSE(editing.backend.shown_mark().insert);
    }
    // With no further word to the right, the move passes the trailing blanks and stops at the end
    // of the line.
    Editing trailing(start_row, start_column);
    EXPECT_EQ(trailing.run(typed("ab  ") + Home + CtrlRight + Enter), "ab  ");
    EXPECT_EQ(trailing.backend.shown_mark().position.column - start_column, 4);
}

TEST(LineEditor, RunsOnPastColumn80AndBlanksWhatAShorterLineLeaves) {
    using namespace keys;
    Editing editing(5, 71);
    editing.console.screen().locate(6, 30);
    editing.console.screen().put_text("keep");  // beyond the line: never touched
    // Writing "keep" moved the cursor, so it must go back to where the line is to start.
    editing.console.screen().locate(5, 71);
    const std::string twenty = "abcdefghijklmnopqrst";
    std::vector<KeyPress> script = typed(twenty);
    editing.run(script + Home + Ins + typed("XY") + Enter);
    EXPECT_EQ(editing.cells(5, 71, 10), "XYabcdefgh");
    EXPECT_EQ(editing.cells(6, 1, 13), "ijklmnopqrst ");
    // Enter leaves the cursor after the last character, although the editing position was still at
    // offset 2, behind "XY".
    EXPECT_EQ(editing.console.screen().cursor_position(), (CursorPosition{6, 13}));

    // Shortened to five characters: the cells of the other seventeen are blank.
    Editing shortened(5, 71);
    shortened.console.screen().locate(6, 30);
    shortened.console.screen().put_text("keep");
    shortened.console.screen().locate(5, 71);
    // Fifteen deletions at offset 0 remove a to o. The remaining "pqrst" fits on row 5, so the ten
    // cells the line had used on row 6 must be blanked.
    std::vector<KeyPress> cut = typed(twenty) + Home;
    for (int i = 0; i < 15; ++i) cut.push_back(Del);
    EXPECT_EQ(shortened.run(cut + End + Enter), "pqrst");
    EXPECT_EQ(shortened.cells(5, 71, 10), "pqrst     ");
    EXPECT_EQ(shortened.cells(6, 1, 10), std::string(10, ' '));
    // Blanking covers only cells the line had used, not the rest of the row.
    EXPECT_EQ(shortened.cells(6, 30, 4), "keep");
    EXPECT_EQ(shortened.console.screen().cursor_position(), (CursorPosition{5, 76}));
}

// Five characters from column 76 fill the row exactly. The screen then reports column 81, a wrap
// not yet carried out, so a following line advance goes to row 6 and does not skip it.
TEST(LineEditor, LineEndingInColumn80LeavesThePendingWrap) {
    Editing editing(5, 76);
    EXPECT_EQ(editing.run(typed("12345") + keys::Enter), "12345");
    // While waiting, the mark stands where the next character would go.
    EXPECT_EQ(editing.backend.shown_mark().position, (CursorPosition{6, 1}));
    EXPECT_EQ(editing.console.screen().cursor_position(), (CursorPosition{5, 81}));
}

TEST(LineEditor, RunOnAtTheViewportBottomScrollsTheLineStartWithIt) {
    using namespace keys;
    Editing editing(1, 1);
    auto& screen = editing.console.screen();
    screen.set_view_rows(1, 28);
    screen.put_text("first row");
    screen.locate(27, 1);
    screen.put_text("above");
    screen.locate(28, 75);
    // Six characters fill row 28; the seventh scrolls the viewport, so the
    // start of the line is now on row 27. Overwriting the first character and
    // then erasing must find the moved cells.
    editing.run(typed("abcdefghij") + Home + typed("X") + Enter);
    EXPECT_EQ(editing.cells(26, 1, 5), "above");
    EXPECT_EQ(editing.cells(27, 75, 6), "Xbcdef");
    EXPECT_EQ(editing.cells(28, 1, 5), "ghij ");
    // Row 1 has scrolled away and the blank row 2 has taken its place.
    EXPECT_EQ(editing.cells(1, 1, 9), std::string(9, ' '));
    EXPECT_EQ(screen.cursor_position(), (CursorPosition{28, 5}));

    // Erasing does not undo the scroll: the line keeps its moved start, so the 7 lands on row 27
    // and the cells on row 28 are cleared.
    Editing erased(1, 1);
    erased.console.screen().set_view_rows(1, 28);
    erased.console.screen().locate(28, 75);
    EXPECT_EQ(erased.run(typed("abcdefghij") + Esc + typed("7") + Enter), "7");
    EXPECT_EQ(erased.cells(27, 75, 6), "7     ");
    EXPECT_EQ(erased.cells(28, 1, 4), "    ");
    EXPECT_EQ(erased.console.screen().cursor_position(), (CursorPosition{27, 76}));
}

TEST(LineEditor, LengthLimitRefusesWholeAdditionsWithABell) {
    using namespace keys;
    struct Case {
        const char* name;
        std::vector<KeyPress> keys;
        std::size_t length;
        int bells;
    };
    const std::vector<KeyPress> full = typed(std::string(255, '1'));
    // An addition that does not fit is refused whole, not cut to size: Tab at 250 needs six blanks
    // to reach 256, so none is added and the bell rings once. Overwriting adds no length and is
    // therefore allowed on a full line.
    const std::vector<Case> cases = {
        {"a 256th character", full + typed("2"), 255, 1},
        {"Right at the end of a full line", full + Right, 255, 1},
        {"inserting into a full line", full + Home + Ins + typed("2"), 255, 1},
        {"overwriting a full line", full + Home + typed("2"), 255, 0},
        {"Tab over a full line in overwrite mode", full + Home + Tab, 255, 0},
        {"Tab that would cross 255", typed(std::string(250, '1')) + Tab, 250, 1},
        {"Tab of one space to 248", typed(std::string(247, '1')) + Tab, 248, 0},
        {"Tab from 248 to 256", typed(std::string(248, '1')) + Tab, 248, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // From row 2, 255 characters take three full rows and 15 cells of a fourth, so the line
        // ends on row 5.
        Editing editing(2, 1);
        const std::string line = editing.run(c.keys + Enter);
        EXPECT_EQ(line.size(), c.length);
        EXPECT_EQ(editing.backend.bells(), c.bells);
    }
}

TEST(LineEditor, CtrlCShowsBreakAfterTheTextAndEmptiesTheQueue) {
    using namespace keys;
    Editing editing(12, 31);
    // Home puts the editing position at 0, which shows that "*Break*" goes after the text and not
    // at the cursor. The 9 and the Enter behind Ctrl+C must be dropped, or they would reach
    // whatever reads keys next.
    editing.backend.text("12.5").key(Home).burst({CtrlC, ch('9'), Enter});
    EXPECT_THROW(edit_line(editing.console), ProgramBreak);
    EXPECT_TRUE(editing.console.queue().empty());
    // Checks the presented screen, because the message must already be visible when ProgramBreak
    // leaves edit_line.
    const auto& shown = editing.backend.shown();
    EXPECT_EQ(shown.row_text(12).substr(30, 12), "12.5*Break* ");
    EXPECT_FALSE(editing.backend.shown_mark().shown);
    EXPECT_FALSE(editing.backend.events_left());

    // Text up to column 80: "*Break*" runs on into the next row.
    Editing full_row(3, 78);
    full_row.backend.text("123").key(CtrlC);
    EXPECT_THROW(edit_line(full_row.console), ProgramBreak);
    EXPECT_EQ(full_row.backend.shown().row_text(3).substr(77), "123");
    EXPECT_EQ(full_row.backend.shown().row_text(4).substr(0, 8), "*Break* ");
}

// Without Enter the typed "12" must not come back as a finished line. The second case has no key
// at all and has to fail in the same way, not return an empty line.
TEST(LineEditor, InputEndingDuringALineIsARunFailure) {
    Editing editing(5, 1);
    editing.backend.text("12");
    EXPECT_THROW(edit_line(editing.console), RunFailure);
    Editing empty(5, 1);
    EXPECT_THROW(edit_line(empty.console), RunFailure);
}
