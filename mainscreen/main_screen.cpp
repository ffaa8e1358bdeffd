#include "mainscreen/main_screen.h"

namespace noimd::mainscreen {

void reinit_screen(console::TextScreen& screen, const SavedValues& values) {
    screen.clear_screen(1);
    screen.clear_screen(0);
    screen.set_palette(0, 40 << 16);
    screen.set_palette(14, 50 + (50 << 8));
    screen.set_palette(3, (50 << 8) + (40 << 16));
    screen.set_palette(4, 50 + (50 << 8) + (35 << 16));
    redraw_screen(screen, values);
}

void redraw_screen(console::TextScreen& screen, const SavedValues&) {
    screen.set_view_rows(1, 28);
    screen.set_color(7);
}

}  // namespace noimd::mainscreen
