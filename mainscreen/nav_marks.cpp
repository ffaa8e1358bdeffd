#include "mainscreen/nav_marks.h"

#include <string>

#include "console/page_frame.h"

namespace noimd::mainscreen {

namespace {

using console::print_at;

struct PanelDashes {
    int column;
    int length;
};

}  // namespace

void draw_marks(console::TextScreen& screen, NavState state) {
    print_at(screen, 5, 1, std::string(console::screen_columns, ' '));

    PanelDashes dashes{};
    switch (state) {
        case NavState::Menu: break;
        case NavState::Panel1: dashes = {5, 19}; break;
        case NavState::Panel2: dashes = {31, 20}; break;
        case NavState::Panel3: dashes = {56, 20}; break;
    }
    if (dashes.length > 0) {
        print_at(screen, 5, dashes.column, std::string(static_cast<std::size_t>(dashes.length), '-'));
    }

    const bool menu = state == NavState::Menu;
    print_at(screen, 2, 25, menu ? " " + std::string(27, '-') + " " : std::string(29, ' '));
}

}  // namespace noimd::mainscreen
