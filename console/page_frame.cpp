/*
 * Moves the cursor with locate before each write, so where an earlier call left it does not
 * matter, but the colour does: the four text helpers draw in whatever attribute is in force. The
 * functions for the title row, underline and key bar set their own, and the last one set stays for
 * the caller's next write.
 */
#include "console/page_frame.h"

#include <string>

#include "console/program_palette.h"

namespace noimd::console {

void print_at(TextScreen& screen, int row, int column, std::string_view text) {
    screen.locate(row, column);
    screen.print_line(text);
}

void put_at(TextScreen& screen, int row, int column, std::string_view text) {
    screen.locate(row, column);
    screen.put_text(text);
}

void put_right_aligned(TextScreen& screen, int row, int column, int width, std::string_view text) {
    screen.locate(row, column);
    screen.put_right_aligned(text, static_cast<std::size_t>(width));
}

void put_left_aligned(TextScreen& screen, int row, int column, int width, std::string_view text) {
    screen.locate(row, column);
    const auto w = static_cast<std::size_t>(width);
    // Cut before the blanks are counted, or w - text.size() would wrap round: with width 5,
    // "ABCDEFG" becomes "ABCDE" and 0 blanks, "AB" gets 3. A negative width is not allowed for, as
    // the cast makes it huge.
    text = text.substr(0, w);
    screen.put_text(text);
    screen.put_blanks(w - text.size());
}

void draw_title_row(TextScreen& screen, std::string_view title, int title_column) {
    screen.set_color(lines_attribute);
    // The row in one run: the title's print_at places the cursor after it.
    put_at(screen, title_row, 1, std::string(screen_columns, static_cast<char>(light_shade)));
    // The title comes second because it overwrites part of the shade.
    screen.set_color(title_attribute);
    print_at(screen, title_row, title_column, title);
}

void draw_underline_row(TextScreen& screen) {
    screen.set_view_rows(1, screen_rows);
    screen.set_color(lines_attribute);
    put_at(screen, underline_row, 1, std::string(screen_columns, '_'));
    screen.set_view_rows(1, underline_row - 1);  // the cursor to row 1, column 1
}

void print_key_bar(TextScreen& screen, std::string_view text) {
    screen.set_color(title_attribute);
    print_at(screen, key_bar_row, 1, text);
}

void put_key_bar(TextScreen& screen, std::string_view text) {
    screen.set_color(title_attribute);
    put_at(screen, key_bar_row, 1, text.substr(0, screen_columns));
}

}  // namespace noimd::console
