/*
 * Names the state of an 80 x 30 screen by comparing its text with fixed marks. Both screen_state()
 * overloads reduce their screen to a row reader and a black-or-not flag, and state_of() decides
 * from these. Rows and columns count from 1.
 */
#include "testsupport/screen_state.h"

#include <functional>

namespace noimd::testsupport {
namespace {

constexpr int rows = 30;
constexpr std::size_t columns = 80;

// Column 5 and count 19 give 4 blanks, dashes in columns 5 to 23, then 57 blanks.
std::string row5_with_dashes(std::size_t column, std::size_t count) {
    std::string row(columns, ' ');
    row.replace(column - 1, count, std::string(count, '-'));
    return row;
}

// The state from the texts of the rows and whether the background of a
// blank screen is black.
std::string state_of(const std::function<std::string(int)>& row_text, bool black_background) {
    const std::string blank(columns, ' ');
    bool all_blank = true;
    for (int row = 1; row <= rows && all_blank; ++row) all_blank = row_text(row) == blank;
    // The background matters only here; any non-blank row sends the decision on to rows 2 and 5.
    if (all_blank) return black_background ? "Blanked" : "Cleared";
    const std::string underline = std::string(25, ' ') + std::string(27, '-') + std::string(28, ' ');
    const std::string row2 = row_text(2), row5 = row_text(5);
    if (row2 == underline && row5 == blank) return "Menu";
    if (row2 == blank && row5 == row5_with_dashes(5, 19)) return "Panel1";
    if (row2 == blank && row5 == row5_with_dashes(31, 20)) return "Panel2";
    if (row2 == blank && row5 == row5_with_dashes(56, 20)) return "Panel3";
    return "unrecognised marks:\n[" + row2 + "]\n[" + row5 + "]";
}

// Black as the renderer sends it in each colour mode.
bool is_black(const std::string& bg) { return bg == "48;5;16" || bg == "48;2;0;0;0" || bg == "40"; }

}  // namespace

std::string screen_state(const console::TextScreen& screen) {
    return state_of([&](int row) { return screen.row_text(row); }, screen.palette(0) == console::Rgb6{0, 0, 0});
}

std::string screen_state(const ModelTerminal& screen) {
    // The size is checked first because the cell loop and the 80-character comparisons rely on it.
    if (screen.rows() != rows || screen.columns() != static_cast<int>(columns))
        return "unrecognised marks: not an 80 x 30 screen";
    // A single cell with another background makes the whole screen count as not black.
    bool black = true;
    for (int row = 1; row <= rows && black; ++row)
        for (int column = 1; column <= static_cast<int>(columns) && black; ++column)
            black = is_black(screen.cell(row, column).bg);
    return state_of([&](int row) { return screen.row_text(row); }, black);
}

// The prefix covers both the unknown marks and the wrong-size message.
bool recognised(const std::string& state) { return !state.starts_with("unrecognised"); }

std::string text_at(const console::TextScreen& screen, int row, int column, std::size_t length) {
    return screen.row_text(row).substr(static_cast<std::size_t>(column - 1), length);
}

}  // namespace noimd::testsupport
