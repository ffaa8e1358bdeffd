#pragma once
// The fixed calculator screen: shaded title row, the three panels with their
// input values, the dynamic-range label, the underline and the key bar.
#include <string_view>

#include "console/text_screen.h"
#include "calc/saved_values.h"

namespace noimd::mainscreen {

// Clears all 30 rows, sets palette entries 0, 14, 3 and 4, then redraw_screen.
void reinit_screen(console::TextScreen& screen, const SavedValues& values);
// Draws the layout and the input values on a cleared screen; leaves
// attribute 7 and the viewport rows 1 to 28. Draws no result line.
void redraw_screen(console::TextScreen& screen, const SavedValues& values);

// A notice in place of the key bar: `text` (cut to 80 columns, padded with
// blanks) on row 30 in the key bar's colours. draw_key_bar puts the key bar
// back. Neither advances the line, so the panels never scroll, and both keep
// the attribute in force.
void show_notice(console::TextScreen& screen, std::string_view text);
void draw_key_bar(console::TextScreen& screen);

}  // namespace noimd::mainscreen
