#pragma once
// Palette entries (6-bit levels) to the colours a terminal can show, and the
// SGR parameters that select them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/terminal/terminal_profile.h"
#include "console/text_screen.h"

namespace noimd::terminal {

struct Rgb8 {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb8&) const = default;
};

// Level L of 0..63 as round(L * 255 / 63).
Rgb8 to_rgb8(console::Rgb6 colour);

// The nearest of the 6x6x6 cube and the grey ramp, 16..255 (0..15 follow the
// user's theme, so they are never picked).
int nearest_256(Rgb8 colour);
// The nearest of the sixteen PC colours (the default palette), as an ANSI
// index 0..15; with `basic_only`, one of the first eight.
int nearest_16(Rgb8 colour, bool basic_only = false);

// A terminal colour in one number: 0xRRGGBB in direct mode, else an index.
using ColorKey = std::uint32_t;

ColorKey color_key(const TerminalProfile& profile, console::Rgb6 colour, bool background);
// Appends the SGR parameters (without separators around them) for `key`.
void append_sgr(std::string& out, ColorMode mode, ColorKey key, bool background);
// The length of what append_sgr appends.
std::size_t sgr_length(ColorMode mode, ColorKey key, bool background);

}  // namespace noimd::terminal
