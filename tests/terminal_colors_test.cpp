// Palette entries to terminal colours: the 8-bit levels, the nearest of the
// 256-colour cube and grey ramp, the nearest of the sixteen PC colours in
// ANSI order, and the SGR parameters that select them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/terminal/colors.h"

namespace noimd::terminal {
namespace {

using console::Rgb6;

// Scaling 0..63 to 0..255 is level * 255 / 63. Levels 31 and 32 sit on either side of the
// rounding: 31 gives 125.48, so 125, and 32 gives 129.52, so 130, where cutting off the fraction
// would give 129.
TEST(Colors, SixBitLevelsRoundToEightBits) {
    const struct {
        std::uint8_t level6, level8;
    } rows[] = {{0, 0}, {1, 4}, {21, 85}, {31, 125}, {32, 130}, {40, 162}, {42, 170}, {62, 251}, {63, 255}};
    for (const auto& row : rows) {
        SCOPED_TRACE("level " + std::to_string(row.level6));
        // The level goes into red and then into blue with the other channels at zero, so swapped
        // channels would fail as well as a wrong level.
        EXPECT_EQ(to_rgb8({row.level6, 0, 0}).red, row.level8);
        EXPECT_EQ(to_rgb8({0, 0, row.level6}).blue, row.level8);
    }
}

// Each row was picked for a close or extreme choice. For 0,0,162 blue 175 is 13 away and 135 is 27
// away, so the cube entry is 16 + 3 = 19. For grey 170 the ramp's 168 costs 3 * 2^2 = 12 against 3
// * 5^2 = 75 for the cube's 175.
TEST(Colors, Nearest256IsFromTheCubeOrTheGreyRampNeverTheThemeColours) {
    const struct {
        const char* name;
        Rgb6 colour;
        int index;
    } rows[] = {
        {"black: cube corner, not colour 0", {0, 0, 0}, 16},
        {"white: cube corner, not colour 15", {63, 63, 63}, 231},
        {"dark blue 0,0,162: blue level 175 is closer than 135", {0, 0, 40}, 19},
        {"light grey 170: grey 168 beats cube 175", {42, 42, 42}, 248},
        {"dark grey 85: grey 88 beats cube 95", {21, 21, 21}, 240},
        {"light red 255,85,85", {63, 21, 21}, 203},
        {"yellow 255,255,85", {63, 63, 21}, 227},
        {"level 1,1,1 is 4,4,4: as near the cube's black as grey 8, the lower index wins", {1, 1, 1}, 16},
        {"grey 8 (the ramp's darkest)", {2, 2, 2}, 232},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int index = nearest_256(to_rgb8(row.colour));
        EXPECT_EQ(index, row.index);
        // Entries 0 to 15 can be redefined by the user's theme, so their real colours are unknown
        // and a match there would mean nothing.
        EXPECT_GE(index, 16);
    }
}

// Every colour a palette can hold, against the plain search of the 240
// entries (the first of two as near wins).
TEST(Colors, Nearest256IsTheNearestOfAllTwoHundredAndFortyEntries) {
    const int cube[6] = {0, 95, 135, 175, 215, 255};
    std::vector<Rgb8> entries;
    for (int index = 16; index < 256; ++index) {
        // Within the cube, n holds red, green and blue as base-six digits: index 203 gives n =
        // 187, digits 5, 1, 1, which is 255,95,95.
        const int n = index - 16;
        // Computed for cube indices too, where the value is meaningless and goes unused; from 232
        // to 255 it runs from 8 to 238 and fits the byte.
        const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
        entries.push_back(index >= 232 ? Rgb8{grey, grey, grey}
                                       : Rgb8{static_cast<std::uint8_t>(cube[n / 36]),
                                              static_cast<std::uint8_t>(cube[n / 6 % 6]),
                                              static_cast<std::uint8_t>(cube[n % 6])});
    }
    auto searched = [&](Rgb8 c) {
        // The start value exceeds the largest possible distance, 3 * 255^2 = 195075, so the first
        // entry always replaces it.
        int best = 0, best_distance = 1 << 30;
        for (int i = 0; i < 240; ++i) {
            const Rgb8 e = entries[static_cast<std::size_t>(i)];
            const int d = (c.red - e.red) * (c.red - e.red) + (c.green - e.green) * (c.green - e.green) +
                          (c.blue - e.blue) * (c.blue - e.blue);
            // The strict comparison keeps the lower index on a tie, which nearest_256 must match
            // exactly.
            if (d < best_distance) best = i, best_distance = d;
        }
        return 16 + best;
    };
    int wrong = 0;
    for (std::uint8_t r = 0; r < 64; ++r)
        for (std::uint8_t g = 0; g < 64; ++g)
            for (std::uint8_t b = 0; b < 64; ++b) {
                const Rgb8 c = to_rgb8({r, g, b});
                // The count rises only on a mismatch and goes on past five, so the final check
                // sees the full total while the log stays short over 262144 colours.
                if (nearest_256(c) != searched(c) && ++wrong <= 5)
                    ADD_FAILURE() << int(r) << "," << int(g) << "," << int(b) << ": " << nearest_256(c)
                                  << " instead of " << searched(c);
            }
    EXPECT_EQ(wrong, 0);
}

// The last column is the result when only ANSI 0 to 7 are allowed. Light blue 85,85,255 is then 3
// * 85^2 from blue, magenta, cyan and light grey alike, and the row expects blue, the lowest
// number.
TEST(Colors, Nearest16ByRgbInAnsiOrder) {
    const struct {
        const char* name;
        Rgb6 colour;
        int ansi, ansi_basic;
    } rows[] = {
        {"PC blue is ANSI 4", {0, 0, 42}, 4, 4},
        {"dark blue 40 is still blue", {0, 0, 40}, 4, 4},
        {"PC red is ANSI 1", {42, 0, 0}, 1, 1},
        {"PC cyan is ANSI 6", {0, 42, 42}, 6, 6},
        {"PC brown is ANSI 3", {42, 21, 0}, 3, 3},
        {"PC light grey is ANSI 7", {42, 42, 42}, 7, 7},
        // 255,85,85 to brown 170,85,0 is 85^2 + 0 + 85^2, less than to red
        // 170,0,0 or grey 170 (3 * 85^2 each).
        {"PC light red is ANSI 9, basic brown", {63, 21, 21}, 9, 3},
        {"PC yellow is ANSI 11, basic light grey", {63, 63, 21}, 11, 7},
        {"PC light blue is ANSI 12", {21, 21, 63}, 12, 4},
        // 81,81,81: brown 89^2 + 4^2 + 81^2 beats black 3 * 81^2.
        {"grey 81: dark grey, basic brown", {20, 20, 20}, 8, 3},
        {"grey 40: black", {10, 10, 10}, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(nearest_16(to_rgb8(row.colour)), row.ansi);
        EXPECT_EQ(nearest_16(to_rgb8(row.colour), true), row.ansi_basic);
    }
}

TEST(Colors, SgrParametersPerMode) {
    TerminalProfile linux_console;
    linux_console.color_mode = ColorMode::basic16;
    linux_console.linux_console = true;
    // Copied before the flag is cleared, so the two sixteen-colour profiles differ in nothing
    // else.
    TerminalProfile basic = linux_console;
    basic.linux_console = false;
    TerminalProfile indexed;
    indexed.color_mode = ColorMode::indexed256;
    TerminalProfile direct;
    direct.color_mode = ColorMode::direct_rgb;

    const struct {
        const char* name;
        const TerminalProfile& profile;
        Rgb6 colour;
        bool background;
        const char* sgr;
    } rows[] = {
        {"16: yellow foreground is bright", basic, {63, 63, 21}, false, "93"},
        {"16: blue background", basic, {0, 0, 40}, true, "44"},
        {"16: red foreground", basic, {42, 0, 0}, false, "31"},
        {"16: light red background is bright", basic, {63, 21, 21}, true, "101"},
        {"linux: light red background stays basic", linux_console, {63, 21, 21}, true, "43"},
        {"linux: light red foreground may be bright", linux_console, {63, 21, 21}, false, "91"},
        {"256: dark blue background", indexed, {0, 0, 40}, true, "48;5;19"},
        {"256: light grey foreground", indexed, {42, 42, 42}, false, "38;5;248"},
        {"direct: dark blue background", direct, {0, 0, 40}, true, "48;2;0;0;162"},
        {"direct: yellow foreground", direct, {63, 63, 21}, false, "38;2;255;255;85"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string sgr;
        // append_sgr receives the mode but not the profile, so the Linux console's limit on
        // backgrounds has to be settled in the key: light red becomes 43 there and 101 elsewhere.
        append_sgr(sgr, row.profile.color_mode, color_key(row.profile, row.colour, row.background), row.background);
        EXPECT_EQ(sgr, row.sgr);
        // The predicted length must equal what was appended; the string started empty, so its size
        // is that of this one parameter, 12 for 48;2;0;0;162.
        EXPECT_EQ(sgr_length(row.profile.color_mode, color_key(row.profile, row.colour, row.background),
                             row.background),
                  sgr.size());
    }
}

}  // namespace
}  // namespace noimd::terminal
