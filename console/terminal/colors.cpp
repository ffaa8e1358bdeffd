#include "console/terminal/colors.h"

#include <array>
#include <limits>

namespace noimd::terminal {
namespace {

int distance(Rgb8 a, Rgb8 b) {
    const int red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

Rgb8 entry_256(int index) {
    static constexpr std::array<std::uint8_t, 6> cube = {0, 95, 135, 175, 215, 255};
    if (index >= 232) {
        const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
        return {grey, grey, grey};
    }
    const int n = index - 16;
    return {cube[static_cast<std::size_t>(n / 36)], cube[static_cast<std::size_t>(n / 6 % 6)],
            cube[static_cast<std::size_t>(n % 6)]};
}

// PC colour order (blue before red) to ANSI order (red before blue).
constexpr std::array<int, 16> pc_to_ansi = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

}  // namespace

Rgb8 to_rgb8(console::Rgb6 colour) {
    auto level = [](std::uint8_t l) { return static_cast<std::uint8_t>((l * 255 + 31) / 63); };
    return {level(colour.red), level(colour.green), level(colour.blue)};
}

int nearest_256(Rgb8 colour) {
    int best = 16, best_distance = std::numeric_limits<int>::max();
    for (int index = 16; index < 256; ++index) {
        const int d = distance(colour, entry_256(index));
        if (d < best_distance) best = index, best_distance = d;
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
    const ColorKey base = key < 8 ? (background ? 40 : 30) : (background ? 100 - 8 : 90 - 8);
    return digits(base + key);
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
    const ColorKey base = key < 8 ? (background ? 40 : 30) : (background ? 100 - 8 : 90 - 8);
    out += std::to_string(base + key);
}

}  // namespace noimd::terminal
