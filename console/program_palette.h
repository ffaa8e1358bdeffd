#pragma once
// The program's colours: the attributes every page draws in, by what they
// show, and the four palette entries the program redefines for them (the
// background 0, the lines 14, the titles 3 and the prompts 4). The main
// screen and the lineup page both set them on a cleared screen.
#include <cstdint>

#include "console/text_screen.h"

namespace noimd::console {

inline constexpr int background_attribute = 0;  // every cleared cell
inline constexpr int text_attribute = 7;        // panels, tables, labels
inline constexpr int prompt_attribute = 4;      // prompts and status lines
inline constexpr int title_attribute = 3;       // the title, the key bar and its notices
inline constexpr int lines_attribute = 14;      // the shade row and the underline
inline constexpr int bright_attribute = 15;     // the level that matters most in the lineup's diagram

// A palette entry as set_palette takes it, from levels 0..63.
constexpr std::int32_t palette_colour(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }
// The program's background, which the blanking brings back.
inline constexpr std::int32_t background_colour = palette_colour(0, 0, 40);

// Clears all 30 rows (row 30 first) and sets entries 0, 14, 3 and 4.
void clear_with_program_palette(TextScreen& screen);

}  // namespace noimd::console
