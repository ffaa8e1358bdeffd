#include "console/program_palette.h"

#include <cstdint>

namespace noimd::console {

namespace {
constexpr std::int32_t colour(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }
}  // namespace

void clear_with_program_palette(TextScreen& screen) {
    screen.clear_screen(1);
    screen.clear_screen(0);
    screen.set_palette(0, colour(0, 0, 40));
    screen.set_palette(14, colour(50, 50, 0));
    screen.set_palette(3, colour(0, 50, 40));
    screen.set_palette(4, colour(50, 50, 35));
}

}  // namespace noimd::console
