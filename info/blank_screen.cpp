#include "info/blank_screen.h"

namespace noimd::info {

void blank_screen(console::Console& console) {
    console.screen().clear_screen();
    console.screen().set_palette(0, 0);
    console.wait_key();
    console.screen().set_palette(0, 40 * 65536);
}

}  // namespace noimd::info
