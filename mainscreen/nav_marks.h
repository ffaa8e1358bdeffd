#pragma once
// The marks that show the navigation state: hyphens on row 5 under the
// active panel's heading, or the title underline on row 2 at the menu level.
#include "console/text_screen.h"
#include "mainscreen/navigation.h"

namespace noimd::mainscreen {

// In the current attribute (7 on the main screen): row 5 blanked, the
// panel's hyphens, then row 2.
void draw_marks(console::TextScreen& screen, NavState state);

}  // namespace noimd::mainscreen
