#include "info/blank_screen.h"

#include "console/program_palette.h"

namespace noimd::info {

void blank_screen(console::Console& console) {
    console::TextScreen& screen = console.screen();
    // After a full clear every cell shows only attribute 0, so turning
    // palette entry 0 black hides everything at once.
    screen.clear_screen();
    screen.set_palette(console::background_attribute, 0);
    console.wait_key();
    screen.set_palette(console::background_attribute, console::background_colour);
}

}  // namespace noimd::info
