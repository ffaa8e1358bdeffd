#pragma once
// What every full page shares, whichever layer draws it: how it is left, and
// its frame: row 1 shaded with the title on it, row 29 underlined, row 30 the
// key bar, in the program palette's attributes.
#include <cstdint>
#include <string_view>

#include "console/text_screen.h"

namespace noimd::console {

// How a page's own key loop ended. Back: the page has left the screen
// cleared, for the page that opened it to redraw itself. Exit: as F7, the
// program saves and ends.
enum class PageEnd { Back, Exit };

inline constexpr int title_row = 1;
inline constexpr int underline_row = 29;
inline constexpr int key_bar_row = 30;
inline constexpr std::uint8_t light_shade = 176;  // code page 437

// `text` from (row, column), ended with a line end as every print of a page.
void print_at(TextScreen& screen, int row, int column, std::string_view text);
// `text` from (row, column) without a line end, so that a cell reaching
// column 80 scrolls nothing.
void put_at(TextScreen& screen, int row, int column, std::string_view text);
// put_at of `text` at the right end of the `width` columns from (row,
// column), blanks before it; a text as wide or wider from the column itself.
void put_right_aligned(TextScreen& screen, int row, int column, int width, std::string_view text);
// put_at of `text` cut to `width` columns, blanks after it to fill them.
void put_left_aligned(TextScreen& screen, int row, int column, int width, std::string_view text);

// Row 1: the light shade across in the lines attribute, then `title` from
// `title_column` in the title attribute, which stays in force.
void draw_title_row(TextScreen& screen, std::string_view title, int title_column);
// Row 29: underscores across in the lines attribute, which stays in force.
// The viewport reaches row 30 while they are drawn, so that the line end
// after column 80 does not scroll; it is rows 1 to 28 afterwards.
void draw_underline_row(TextScreen& screen);

// The key bar from column 1 of row 30 in the title attribute, which stays in
// force. print_key_bar ends the line: the line end after row 30 scrolls the
// viewport once, so it is for a page that draws its key bar first, on a
// blank screen. put_key_bar writes no line end (nor more than 80 columns),
// so nothing scrolls and the cursor stays after the text.
void print_key_bar(TextScreen& screen, std::string_view text);
void put_key_bar(TextScreen& screen, std::string_view text);

}  // namespace noimd::console
