#pragma once
// Code page 437 glyphs: what each of the 256 character codes looks like, and
// back from a typed Unicode character to its code.
#include <cstdint>

namespace noimd::console {

// The Unicode character shown for a code (0 shows as a space, 21 as the
// section sign, 176 as the light shade).
char32_t cp437_to_unicode(std::uint8_t code);
// The code for a typed character, with the usual aliases (U+03BC micro to
// 230, U+03B2 to 225, U+2126 to 234); -1 when it has none.
int unicode_to_cp437(char32_t character);

}  // namespace noimd::console
