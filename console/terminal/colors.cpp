#include "console/terminal/colors.h"

#include <array>
#include <limits>

namespace noimd::terminal {
namespace {

int distance(Rgb8 a, Rgb8 b) {
    const int red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

constexpr std::array<int, 6> cube_levels = {0, 95, 135, 175, 215, 255};

// The cube's nearest level to `value` (the lower of two as near) and its
// squared distance.
struct Level {
    int step, distance;
};
Level nearest_level(int value) {
    Level best{0, std::numeric_limits<int>::max()};
    for (int step = 0; step < 6; ++step) {
        const int gap = value - cube_levels[static_cast<std::size_t>(step)];
        if (gap * gap < best.distance) best = {step, gap * gap};
    }
    return best;
}

// PC colour order (blue before red) to ANSI order (red before blue).
constexpr std::array<int, 16> pc_to_ansi = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

}  // namespace

Rgb8 to_rgb8(console::Rgb6 colour) {
    auto level = [](std::uint8_t l) { return static_cast<std::uint8_t>((l * 255 + 31) / 63); };
    return {level(colour.red), level(colour.green), level(colour.blue)};
}

// The distance to a cube entry is the sum of one term per channel, so the
// nearest entry has each channel's nearest level, and the lowest index among
// entries as near has each channel's lower level. Every cube index is below
// the grey ramp's: a grey wins only when strictly nearer.
int nearest_256(Rgb8 colour) {
    const Level red = nearest_level(colour.red), green = nearest_level(colour.green),
                blue = nearest_level(colour.blue);
    int best = 16 + 36 * red.step + 6 * green.step + blue.step;
    int best_distance = red.distance + green.distance + blue.distance;
    for (int step = 0; step < 24; ++step) {
        const auto grey = static_cast<std::uint8_t>(8 + 10 * step);
        const int d = distance(colour, {grey, grey, grey});
        if (d < best_distance) best = 232 + step, best_distance = d;
    }
    return best;
}

int nearest_16(Rgb8 colour, bool basic_only) {
    const auto& pc = console::TextScreen::default_palette();
    const int count = basic_only ? 8 : 16;
    int best = 0, best_distance = std::numeric_limits<int>::max();
    for (int entry = 0; entry < count; ++entry) {
        const int d = distance(colour, to_rgb8(pc[static_cast<std::size_t>(entry)]));
        if (d < best_distance) best = entry, best_distance = d;
    }
    return pc_to_ansi[static_cast<std::size_t>(best)];
}

ColorKey color_key(const TerminalProfile& profile, console::Rgb6 colour, bool background) {
    const Rgb8 rgb = to_rgb8(colour);
    switch (profile.color_mode) {
        case ColorMode::direct_rgb:
            return static_cast<ColorKey>(rgb.red) << 16 | static_cast<ColorKey>(rgb.green) << 8 | rgb.blue;
        case ColorMode::indexed256:
            return static_cast<ColorKey>(nearest_256(rgb));
        case ColorMode::basic16:
            break;
    }
    return static_cast<ColorKey>(nearest_16(rgb, background && profile.linux_console));
}

namespace {

// 30-37 and 90-97 for the foreground, 40-47 and 100-107 for the background.
ColorKey basic_sgr_number(ColorKey key, bool background) {
    const ColorKey base = key < 8 ? (background ? 40 : 30) : (background ? 100 - 8 : 90 - 8);
    return base + key;
}

std::size_t digits(ColorKey n) {
    std::size_t count = 1;
    while (n >= 10) n /= 10, ++count;
    return count;
}

}  // namespace

std::size_t sgr_length(ColorMode mode, ColorKey key, bool background) {
    switch (mode) {
        case ColorMode::direct_rgb:
            return 5 + digits(key >> 16 & 0xFF) + 1 + digits(key >> 8 & 0xFF) + 1 + digits(key & 0xFF);
        case ColorMode::indexed256:
            return 5 + digits(key);
        case ColorMode::basic16:
            break;
    }
    return digits(basic_sgr_number(key, background));
}

void append_sgr(std::string& out, ColorMode mode, ColorKey key, bool background) {
    switch (mode) {
        case ColorMode::direct_rgb:
            out += background ? "48;2;" : "38;2;";
            out += std::to_string(key >> 16 & 0xFF) + ';' + std::to_string(key >> 8 & 0xFF) + ';' +
                   std::to_string(key & 0xFF);
            return;
        case ColorMode::indexed256:
            out += background ? "48;5;" : "38;5;";
            out += std::to_string(key);
            return;
        case ColorMode::basic16:
            break;
    }
    out += std::to_string(basic_sgr_number(key, background));
}

}  // namespace noimd::terminal
