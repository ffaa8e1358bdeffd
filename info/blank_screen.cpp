#include "info/blank_screen.h"

namespace noimd::info {

void blank_screen(console::Console& console) {
    console::TextScreen& screen = console.screen();
    // After a full clear every cell shows only attribute 0, so turning
    // palette entry 0 black hides everything at once.
    screen.clear_screen();
    screen.set_palette(0, 0);
    console.wait_key();
    screen.set_palette(0, 40 * 65536);
}

}  // namespace noimd::info
