#pragma once
// The bytes that show each code page 437 code on the terminal: UTF-8, or in
// a locale of another character set the locale's own character where it has
// one and a plain ASCII stand-in where it has not.
#include <array>
#include <cstdint>
#include <string>

namespace noimd::console {

class GlyphTable {
public:
    static GlyphTable utf8();
    // Built with wctomb() in the current LC_CTYPE locale.
    static GlyphTable current_locale();

    const std::string& bytes(std::uint8_t code) const { return bytes_[code]; }
    // A code that shows as an empty cell (a space).
    static bool is_blank(std::uint8_t code) { return code == ' ' || code == 0; }

private:
    std::array<std::string, 256> bytes_;
};

// Chooses the character set for the run: the environment's locale, or
// C.UTF-8 when the environment names none (LANG, LC_ALL, LC_CTYPE unset or
// empty). Only LC_CTYPE is set, so number formatting keeps the C rules.
// Returns whether the locale's character set is UTF-8.
bool set_up_locale();

}  // namespace noimd::console
