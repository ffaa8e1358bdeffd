// The information pages: every line of their text where it belongs, the
// viewer's keys, the page cycle and type-ahead.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "testsupport/scripted_backend.h"
#include "info/info_pages.h"

namespace noimd::info {
namespace {

using console::KeyPress;
using console::TextScreen;
namespace keys = console::keys;

// One expected row, with page and row counted from 1. Trailing spaces in the text are significant,
// because the test of every line also compares the attributes of the drawn cells. That is why rows
// of nothing but spaces, such as page 2 row 2, are listed as well.
struct PageLine {
    int page, row;
    const char* text;
};

// Pages 1 to 5 as they read on the screen; every row not listed is empty.
// Page 1 row 3 (release and author) is checked on its own.
const PageLine page_lines[] = {
    {1, 2, "      ****        Information of the program  NOIMD.1        ****"},
    {1, 5, "      This is a set of three calculation programs useful in  RX  front end"},
    {1, 6, "      development."},
    {1, 8, "    1.IMD is for determining third order input intercept point from two"},
    {1, 9, "      generator measurement. If an individual stage is studied, its gain can"},
    {1, 10, "      also be given to get the output IP3."},
    {1, 12, "    2.Noise floor is calculated for given noise figure and bandwidth."},
    {1, 13, "      Instead of noise figure (NF) noise temperature (T) can alternatively be"},
    {1, 14, "      given.  In each case the other value is calculated."},
    {1, 16, "    3.NF and T are calculated from so called Y-ratio measurement."},
    {1, 17, "      In this measurement noise generator is connected to the input of an "},
    {1, 18, "      amplifier or RX, and amplified noise is measured at IF or AF using a"},
    {1, 19, "      power meter or rms responding voltmeter in the latter case."},
    {1, 20, "      The noise generator is switched on and off, and the two power readings"},
    {1, 21, "      are recorded. When the excess noise ratio (ENR) of the generator is"},
    {1, 22, "      known, NF or T for the unit can be calculated."},
    {1, 24, "      Dynamic range for the RX is also calculated from the IP3 and noise"},
    {1, 25, "      floor results."},
    {1, 27, "                                                   (esc. out  spacebar more)"},
    {2, 2, "     "},
    {2, 3, "    How to use in general:"},
    {2, 5, "    A calculation is chosen by number. Arrow keys or tab can also be used"},
    {2, 6, "    to change a calculation. Esc or spacebar takes back to main menu level."},
    {2, 7, "    An active program is indicated by a dashed line under the header."},
    {2, 9, "    In each calculation program an input change is asked by stroking one"},
    {2, 10, "    character. The key characters are given in the following."},
    {2, 11, "    When the new number is given, the results are updated."},
    {2, 12, "    All the input values and results are visible all the time."},
    {2, 14, "    Use  \x15" " to black the screen      ( any other key back )"},
    {2, 15, "    "},
    {2, 18, "  "},
    {2, 19, "                                                  (esc. out  spacebar more)"},
    {3, 2, "     "},
    {3, 4, "    1. IMD, two tone measurement"},
    {3, 6, "       Keys:     <1> or <i>      Pi      input signal level (each) /dBm"},
    {3, 7, "                 <2> or <m>      IM      3. order IM product down /dBc"},
    {3, 8, "                 <3> or <g>      G       stage gain (optional) /dB"},
    {3, 9, "                 <4> or <x>      Pix     signal level of interest /dBm"},
    {3, 11, "       IM product distance can be changed at 1 dB steps using up/down "},
    {3, 12, "       arrow keys."},
    {3, 15, "       Formulas used:"},
    {3, 17, "                 IP3i = Pi - IM / 2      input IM intercept point"},
    {3, 19, "                 IP3o = IP3i + G         output IM intercept point"},
    {3, 21, "                 IMx  = -2 * (IP3i - Pix)       IM down at input"},
    {3, 22, "                                                level  Pix"},
    {3, 24, "       If calculated IMx value is less than 30 dB down, it is not printed."},
    {3, 25, "  "},
    {3, 26, "                                                  (esc. out  spacebar more)"},
    {4, 2, "     "},
    {4, 3, "    2. Noise floor"},
    {4, 5, "       Keys:     <1> or <b>      B       bandwidth / kHz"},
    {4, 6, "                 <2> or <n>      NF      noise figure /dB"},
    {4, 7, "                 <3> or <t>      T       noise temperature /K"},
    {4, 9, "       NF can be changed at 1 dB steps using up/down arrow keys."},
    {4, 11, "       Formulas used:"},
    {4, 13, "                 Pn   = -144 + 10 lg B + NF             noise floor /dBm"},
    {4, 15, "                 Urms = Sqrt ((10^(Pn/10)/1000 * 50)    resp. voltage"},
    {4, 16, "                                                              /50 ohm"},
    {4, 17, "                 T    = 290 * (10^(NF/10) -1)"},
    {4, 19, "                 NF   = 10 lg (T/290 + 1)"},
    {4, 21, "                 DR   = 2 * (IP3 - Pn) / 3"},
    {4, 23, "       For Uemf multiply Urms by two."},
    {4, 24, "       Dynamic range DR is limited by noise floor at the low end."},
    {4, 25, "       At the high end the two signals just produce third order IM "},
    {4, 26, "       products equal to noise floor level."},
    {4, 27, "                                                  (esc. out  spacebar more)"},
    {5, 2, "     "},
    {5, 3, "    3. NF, Y-ratio  measurement"},
    {5, 5, "       Keys:     <1>             Poff    power with noise gen. off"},
    {5, 6, "                 <2>             Pon     power with noise gen. on"},
    {5, 7, "                 <3> or <e>      ENR     excess noise ratio of the generator"},
    {5, 8, "                 <4> or <n>      NF2     noise figure for the rest"},
    {5, 9, "                 <5> or <g>      G1      known gain for the 1'st stage"},
    {5, 11, "       Formulas used:"},
    {5, 13, "                 NF = ENR - 10 lg (Pon/Poff -1)     total noise figure"},
    {5, 15, "                 T  = 290 * (10^(NF/10 - 1)         total noise temperature"},
    {5, 17, "                 F1 = F - (F2 - 1)/G1'       noise factor for the 1st stage"},
    {5, 19, "                 NF1 = 10 lg F1              corresponding noise figure"},
    {5, 20, "  "},
    {5, 21, "                 G1 = 10 lg G1'              first stage gain in dB"},
    {5, 23, "       In case a preamplifier is studied, NF is measured first for the "},
    {5, 24, "       measurement system alone, which is then NF2."},
    {5, 26, "                                                  (esc. out  spacebar more)"},
};

// Page 6 has no entries in page_lines. Its heading and footer are compared in full, while its
// other rows are tested by where they start and by the phrases they contain.
const std::string page6_heading = "             ****         A note to the user           ****";
const std::string page6_footer = "                                        (esc. out   spacebar back)";

// Keeps every screen the viewer showed while it waited for a key.
class RecordingBackend : public console::ScriptedBackend {
public:
    // Each call stores one copy, so the number of entries tells how often the viewer showed its
    // screen. Keys handled without a new showing add nothing, which the type-ahead test relies on.
    void present(const TextScreen& screen, const console::CursorMark& mark) override {
        ScriptedBackend::present(screen, mark);
        screens.push_back(screen);
    }
    std::vector<TextScreen> screens;
};

// A console as the main screen hands it over: something on every row,
// rows 29 and 30 included, attribute 7, viewport rows 1 to 28.
void draw_main_screen_stand_in(TextScreen& screen) {
    screen.open_screen();
    // The fill has to reach rows 29 and 30, so the viewport is opened to all 30 rows first. An X
    // left in any cell then shows up in the row comparisons, and colour 3 differs from the 7 that
    // the pages must be drawn in.
    screen.set_view_rows(1, 30);
    screen.set_color(3);
    for (int row = 1; row <= 30; ++row) {
        screen.locate(row, 1);
        screen.put_text(std::string(80, 'X'));
    }
    // Narrowed only after the fill: the viewer starts with rows 29 and 30 outside the viewport and
    // still has to leave them blank.
    screen.set_view_rows(1, 28);
    screen.set_color(7);
}

// One leftover attribute under a space is enough to make this false. Rows outside the viewport
// count too.
bool is_blank(const TextScreen& screen) {
    for (int row = 1; row <= console::screen_rows; ++row) {
        if (screen.row_text(row) != std::string(80, ' ') || screen.row_attributes(row) != std::string(80, '0')) {
            return false;
        }
    }
    return true;
}

// A row without an entry is missing from the map, and callers read that as an empty row. Page 1
// row 3 is missing as well although the page draws it, so a full comparison has to skip it. A page
// number without entries gives an empty map.
std::map<int, std::string> expected_rows(int page) {
    std::map<int, std::string> rows;
    for (const PageLine& line : page_lines) {
        if (line.page == page) rows[line.row] = line.text;
    }
    return rows;
}

// Which page the screen shows, by its heading rows.
std::string page_shown(const TextScreen& screen) {
    if (is_blank(screen)) return "cleared";
    for (int page = 1; page <= 5; ++page) {
        const auto rows = expected_rows(page);
        bool same = true;
        // Row 2 cannot tell pages 2 to 5 apart, since it is five spaces on each of them. Rows 4
        // and 5 settle it: page 3 alone has text in row 4, and pages 1, 2, 4 and 5 each have a
        // different row 5.
        for (int row : {2, 4, 5}) {
            const auto found = rows.find(row);
            const std::string text = found == rows.end() ? "" : found->second;
            // The row must be the text followed by spaces up to column 80. For a row without an
            // entry the text is empty, so the whole row has to be blank, as row 4 is on page 2.
            same = same && screen.row_text(row).substr(0, text.size()) == text &&
                   screen.row_text(row).substr(text.size()) == std::string(80 - text.size(), ' ');
        }
        if (same) return "page " + std::to_string(page);
    }
    // Page 6 is recognised by the start of row 2 alone, as the table has no rows for it.
    if (screen.row_text(2).substr(0, page6_heading.size()) == page6_heading) return "page 6";
    return "unknown";
}

// Plays the keys into the viewer; "left" when it returned (with the screen
// checked to be cleared), otherwise the page it waits on.
std::string view(const std::vector<KeyPress>& presses) {
    console::ScriptedBackend backend;
    for (KeyPress press : presses) backend.key(press);
    console::Console console(backend);
    draw_main_screen_stand_in(console.screen());
    // A script without a leaving key runs out while the viewer is still reading, and InputEnded
    // carries control out of it. Here that is the normal way to stop on a page and not a failure.
    try {
        show_info_pages(console);
    } catch (const console::InputEnded&) {
        // The page is read from what the backend last showed, so a page that was drawn but never
        // presented would not count.
        return page_shown(backend.shown());
    }
    // The second string keeps a viewer that returned with text still on the screen from matching
    // "left", and it names the problem in the failure message.
    return is_blank(console.screen()) ? "left" : "left without clearing";
}

// Five spaces lead through all six pages, so screens[0] holds page 1 and screens[5] holds page 6.
// The loop compares pages 1 to 5 in full; the tests after this one look at page 6.
TEST(InfoPages, EveryPageLineInItsRowAndNothingElse) {
    RecordingBackend backend;
    for (int turn = 0; turn < 5; ++turn) backend.key(keys::Space);
    console::Console console(backend);
    draw_main_screen_stand_in(console.screen());
    EXPECT_THROW(show_info_pages(console), console::InputEnded);
    // One screen for the first page and one for each of the five keys. The assertion ends the test
    // on any other count, because the code below indexes into screens.
    ASSERT_EQ(backend.screens.size(), 6u);

    for (int page = 1; page <= 5; ++page) {
        const TextScreen& screen = backend.screens[static_cast<std::size_t>(page - 1)];
        auto rows = expected_rows(page);
        for (int row = 1; row <= console::screen_rows; ++row) {
            if (page == 1 && row == 3) continue;
            SCOPED_TRACE("page " + std::to_string(page) + " row " + std::to_string(row));
            // An unlisted row becomes an empty text, so the two comparisons below demand 80 spaces
            // and 80 zeros. That also proves that none of the earlier X fill survives.
            const std::string text = rows.count(row) ? rows[row] : "";
            EXPECT_EQ(screen.row_text(row), text + std::string(80 - text.size(), ' '));
            // Drawn in the caller's attribute, trailing spaces included.
            EXPECT_EQ(screen.row_attributes(row), std::string(text.size(), '7') + std::string(80 - text.size(), '0'));
        }
    }

    // The release line is checked in pieces instead of as a whole. String indexes start at 0, so
    // the 18 spaces fill columns 1 to 18 and index 18 is column 19.
    const std::string release = backend.screens[0].row_text(3);
    EXPECT_EQ(release.substr(0, 18), std::string(18, ' '));
    EXPECT_NE(release[18], ' ') << "the release line starts in column 19";
    EXPECT_NE(release.find("2026-12-22"), std::string::npos);
    EXPECT_NE(release.find("noimd"), std::string::npos);

    // Page 2 row 14 is one line of 58 characters around the Ctrl+U glyph.
    EXPECT_EQ(backend.screens[1].cell(14, 10).code, 21);
    // The glyph takes one cell like a letter and carries the same attribute: 58 drawn cells and 22
    // untouched ones make up the 80 columns.
    EXPECT_EQ(backend.screens[1].row_attributes(14), std::string(58, '7') + std::string(22, '0'));
}

TEST(InfoPages, NoteToTheUserKeepsItsLayout) {
    console::ScriptedBackend backend;
    for (int turn = 0; turn < 5; ++turn) backend.key(keys::Space);
    console::Console console(backend);
    draw_main_screen_stand_in(console.screen());
    EXPECT_THROW(show_info_pages(console), console::InputEnded);
    const TextScreen& screen = backend.shown();

    // Gives the column of the first character that is not a space, counted from 1, or 0 for a
    // blank row. Four leading spaces give index 4 and so column 5, the value expected for row 24.
    auto starts_at = [&](int row) {
        const std::string text = screen.row_text(row);
        const auto first = text.find_first_not_of(' ');
        return first == std::string::npos ? 0 : static_cast<int>(first) + 1;
    };
    EXPECT_EQ(screen.row_text(2), page6_heading + std::string(80 - page6_heading.size(), ' '));
    EXPECT_EQ(screen.row_text(26), page6_footer + std::string(80 - page6_footer.size(), ' '));
    // The two loops and the five single checks around them name each of the 30 rows exactly once:
    // 13 blank, 12 with text in any column, and rows 2, 20, 21, 24 and 26 with a fixed layout.
    // Moving a line of the note therefore means updating these lists.
    for (int row : {1, 3, 5, 8, 14, 19, 22, 23, 25, 27, 28, 29, 30}) EXPECT_EQ(starts_at(row), 0) << "row " << row;
    for (int row : {4, 6, 7, 9, 10, 11, 12, 13, 15, 16, 17, 18}) EXPECT_GT(starts_at(row), 0) << "row " << row;
    EXPECT_EQ(starts_at(20), 20);
    EXPECT_EQ(starts_at(21), 20);
    EXPECT_EQ(starts_at(24), 5);
}

// Each block of terms says its part of the MIT licence in its own rows.
TEST(InfoPages, NoteToTheUserStatesTheLicence) {
    console::ScriptedBackend backend;
    for (int turn = 0; turn < 5; ++turn) backend.key(keys::Space);
    console::Console console(backend);
    draw_main_screen_stand_in(console.screen());
    EXPECT_THROW(show_info_pages(console), console::InputEnded);
    const TextScreen& screen = backend.shown();

    const struct {
        // Both rows are inclusive, and a block may be a single row, as 4 to 4 is. Phrases are
        // matched with their exact case.
        int first, last;
        std::vector<std::string> phrases;
    } blocks[] = {
        {4, 4, {"Anyone may use", "pass copies"}},
        {6, 7, {"free of charge", "commercial use", "MIT licence", "LICENSE"}},
        {9, 13, {"one condition", "copyright notice", "permission notice", "every copy", "substantial part",
                 "tailoring", "issue tracker"}},
        {15, 18, {"without any warranty", "The authors take no responsibility", "loss or damage"}},
        {20, 21, {"The noimd developers", "issue tracker"}},
        {24, 24, {"program and its source"}},
    };
    for (const auto& block : blocks) {
        SCOPED_TRACE("rows " + std::to_string(block.first) + " to " + std::to_string(block.last));
        // The rows joined into one text, each row's margin and line end as one space.
        std::string text;
        // Joining the rows lets a phrase run over a line break: a row ending in "permission" and a
        // next one starting with "notice" give "permission notice". Each row in a block must
        // contain text, because on a blank row find_first_not_of returns npos and substr throws.
        // The layout test holds these same rows to being non-empty.
        for (int row = block.first; row <= block.last; ++row) {
            std::string line = screen.row_text(row);
            line.erase(line.find_last_not_of(' ') + 1);
            text += ' ';
            text += line.substr(line.find_first_not_of(' '));
        }
        for (const std::string& phrase : block.phrases) {
            EXPECT_NE(text.find(phrase), std::string::npos) << phrase << " in:" << text;
        }
    }
}

TEST(InfoPages, ViewerKeys) {
    // Capital A and Q act as F7 and PgDn because they share a byte with them: F7 is a zero byte
    // followed by 65, the code of 'A', and PgDn is a zero byte followed by 81, the code of 'Q'.
    // The lower-case letters have other codes and must do nothing. Space gets no such double, so a
    // two-byte key ending in 32 is ignored.
    const KeyPress A = keys::ch('A'), Q = keys::ch('Q'), space = keys::Space;
    const struct {
        const char* name;
        // Ignored keys leave no trace of their own, so the long case ends with a space: reaching
        // page 2 shows that the viewer skipped the 13 keys before it and kept reading.
        std::vector<KeyPress> presses;
        // What view() returns for the keys. Each turn adds one page and page 6 is followed by page
        // 1, so five turns end on page 6, six on page 1 and seven on page 2.
        const char* expected;
    } cases[] = {
        {"the first page", {}, "page 1"},
        {"space turns", {space}, "page 2"},
        {"PgDn turns", {keys::PgDn}, "page 2"},
        {"Q turns as PgDn", {Q}, "page 2"},
        {"q does nothing", {keys::ch('q')}, "page 1"},
        {"a does nothing", {keys::ch('a')}, "page 1"},
        {"a two-byte key ending in space does not turn", {keys::sc(' ')}, "page 1"},
        {"other keys do nothing, and the viewer reads on",
         {keys::Enter, keys::Up, keys::Down, keys::Left, keys::Right, keys::PgUp, keys::F1, keys::ch(';'),
          keys::CtrlU, keys::AltY, keys::Tab, keys::ch('1'), keys::Backspace, space},
         "page 2"},
        {"space and PgDn mix", {space, keys::PgDn, Q}, "page 4"},
        {"the last page", {space, space, space, space, space}, "page 6"},
        {"turning the last page shows the first", {space, space, space, space, space, space}, "page 1"},
        {"and on round the cycle", {space, space, space, space, space, space, keys::PgDn}, "page 2"},
        {"Esc leaves", {keys::Esc}, "left"},
        {"F7 leaves", {keys::F7}, "left"},
        {"A leaves", {A}, "left"},
        {"Esc leaves from a later page", {space, space, keys::Esc}, "left"},
        {"F7 leaves from the last page", {space, space, space, space, space, keys::F7}, "left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // view() returns a std::string, so the comparison is by content and not by pointer.
        EXPECT_EQ(view(c.presses), c.expected);
    }
}

TEST(InfoPages, KeysTypedAheadAreHandledInOrder) {
    RecordingBackend backend;
    // The three keys arrive together, unlike separate key() calls, which the viewer meets one wait
    // at a time.
    backend.burst({keys::Space, keys::Space, keys::Space});
    console::Console console(backend);
    draw_main_screen_stand_in(console.screen());
    EXPECT_THROW(show_info_pages(console), console::InputEnded);
    // Two showings are expected: page 1 before the keys arrive, and page 4 once all three are
    // handled. Pages 2 and 3 are passed without being presented, where separate keys would have
    // given four screens.
    ASSERT_EQ(backend.screens.size(), 2u);
    EXPECT_EQ(page_shown(backend.screens[0]), "page 1");
    EXPECT_EQ(page_shown(backend.screens[1]), "page 4");
}

TEST(InfoPages, EveryCallStartsOnTheFirstPage) {
    console::ScriptedBackend backend;
    // The two spaces move the first call on to page 3 before Esc leaves it, so a page number kept
    // between calls would show up in the second one.
    backend.key(keys::Space).key(keys::Space).key(keys::Esc);
    console::Console console(backend);
    draw_main_screen_stand_in(console.screen());
    show_info_pages(console);
    // No keys remain for the second call, so it stops at its first wait, and the last screen shown
    // is the page it opened on.
    EXPECT_THROW(show_info_pages(console), console::InputEnded);
    EXPECT_EQ(page_shown(backend.shown()), "page 1");
}

}  // namespace
}  // namespace noimd::info
