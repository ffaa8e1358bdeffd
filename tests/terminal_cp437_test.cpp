// The code page 437 glyph table and its reverse.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "console/cp437.h"

namespace noimd::terminal {
namespace {

using console::cp437_to_unicode;
using console::unicode_to_cp437;

TEST(Cp437, KnownGlyphs) {
    const std::vector<std::pair<int, char32_t>> cases = {
        {0, U' '},         {1, U'\u263A'},   {7, U'\u2022'},   {13, U'\u266A'},
        {20, U'\u00B6'},   {21, U'\u00A7'},  {27, U'\u2190'},  {31, U'\u25BC'},
        {32, U' '},        {65, U'A'},       {95, U'_'},       {126, U'~'},
        {127, U'\u2302'},  {128, U'\u00C7'}, {158, U'\u20A7'}, {159, U'\u0192'},
        {176, U'\u2591'},  {179, U'\u2502'}, {196, U'\u2500'}, {219, U'\u2588'},
        {224, U'\u03B1'},  {225, U'\u00DF'}, {230, U'\u00B5'}, {234, U'\u03A9'},
        {254, U'\u25A0'},  {255, U'\u00A0'},
    };
    for (const auto& [code, glyph] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(static_cast<std::uint32_t>(cp437_to_unicode(static_cast<std::uint8_t>(code))),
                  static_cast<std::uint32_t>(glyph));
    }
}

TEST(Cp437, EveryCodeHasAVisibleGlyphThatLeadsBackToIt) {
    for (int code = 1; code < 256; ++code) {
        SCOPED_TRACE(code);
        const char32_t glyph = cp437_to_unicode(static_cast<std::uint8_t>(code));
        // A control character would act on the terminal instead of showing.
        EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0));
        EXPECT_EQ(unicode_to_cp437(glyph), code);
    }
}

TEST(Cp437, TypedCharactersIncludingAliases) {
    const std::vector<std::pair<char32_t, int>> cases = {
        {U' ', 32},          // not 0, whose glyph is also a space
        {U'x', 120},
        {U'\u03BC', 230},    // Greek mu for the micro sign
        {U'\u03B2', 225},    // Greek beta for sharp s
        {U'\u2126', 234},    // ohm sign for omega
        {U'\u263A', 1},
        {U'\u20AC', -1},     // euro sign
        {U'\u00BE', -1},     // three quarters
        {U'\u0000', -1},
        {U'\u0085', -1},     // a C1 control
        {U'\U0001F600', -1},
    };
    for (const auto& [character, code] : cases) {
        SCOPED_TRACE(static_cast<std::uint32_t>(character));
        EXPECT_EQ(unicode_to_cp437(character), code);
    }
}

}  // namespace
}  // namespace noimd::terminal
