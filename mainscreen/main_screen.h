#pragma once
// The fixed calculator screen: shaded title row, the three panels with their
// input values, the dynamic-range label, the underline and the key bar.
#include "console/text_screen.h"
#include "calc/saved_values.h"

namespace noimd::mainscreen {

// Clears all 30 rows, sets palette entries 0, 14, 3 and 4, then redraw_screen.
void reinit_screen(console::TextScreen& screen, const SavedValues& values);
// Draws the layout and the input values on a cleared screen; leaves
// attribute 7 and the viewport rows 1 to 28. Draws no result line.
void redraw_screen(console::TextScreen& screen, const SavedValues& values);

}  // namespace noimd::mainscreen
