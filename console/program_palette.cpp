/*
 * Clears first, row 30 and then the rest, so that nothing drawn earlier is left to change colour
 * with the four entries.
 */
#include "console/program_palette.h"

namespace noimd::console {

void clear_with_program_palette(TextScreen& screen) {
    screen.clear_screen(1);
    screen.clear_screen(0);
    screen.set_palette(background_attribute, background_colour);
    screen.set_palette(lines_attribute, palette_colour(50, 50, 0));
    screen.set_palette(title_attribute, palette_colour(0, 50, 40));
    screen.set_palette(prompt_attribute, palette_colour(50, 50, 35));
}

}  // namespace noimd::console
