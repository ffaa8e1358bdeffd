#pragma once
// The four palette entries the program redefines: the background (0), the
// shade and underline rows (14), the title and key bars (3) and the prompts
// (4). The main screen and the lineup page both set them on a cleared screen.
#include "console/text_screen.h"

namespace noimd::console {

// Clears all 30 rows (row 30 first) and sets entries 0, 14, 3 and 4.
void clear_with_program_palette(TextScreen& screen);

}  // namespace noimd::console
