/*
 * Overwrites both mark areas for a navigation state, so the previous state's marks need no
 * erasing.
 */
#include "mainscreen/nav_marks.h"

#include <string>

#include "console/page_frame.h"

namespace noimd::mainscreen {

using console::print_at;

void draw_marks(console::TextScreen& screen, NavState state) {
    print_at(screen, 5, 1, std::string(console::screen_columns, ' '));

    if (const calc::Panel* panel = panel_of(state)) {
        print_at(screen, 5, panel->column, std::string(static_cast<std::size_t>(panel->mark_length), '-'));
    }

    const bool menu = state == NavState::Menu;
    // Both texts are 29 columns wide (1 + 27 + 1), so either covers the other.
    print_at(screen, 2, 25, menu ? " " + std::string(27, '-') + " " : std::string(29, ' '));
}

}  // namespace noimd::mainscreen
