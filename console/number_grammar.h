#pragma once
// The characters of a number as the program reads one, from the keyboard
// and from the values file alike: the blanks before it, the sign, decimal
// digits and point, the exponent letters, and the "&H" / "&O" / "&" forms
// with their digits. What each reader then does with them (inner blanks,
// suffixes, how many digits count, how the value is rounded) is its own.
#include <cstddef>
#include <string_view>

namespace noimd::console {

// Blanks that may stand before a number (and, typed, after it).
constexpr bool is_number_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
constexpr bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_sign(char c) { return c == '+' || c == '-'; }
// E and D (either case) start the exponent.
constexpr bool is_exponent_letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// The value of `c` as a digit in `radix` (8, 10 or 16; hexadecimal letters
// in either case), or -1 when it is none.
constexpr int digit_value(char c, int radix) {
    int d = -1;
    if (is_decimal_digit(c)) d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    return d < radix ? d : -1;
}

// The index of the first character from `at` that is not a blank.
constexpr std::size_t skip_number_blanks(std::string_view text, std::size_t at) {
    while (at < text.size() && is_number_blank(text[at])) ++at;
    return at;
}

// After "&": "H" (or "h") makes the digits hexadecimal, "O" (or "o") or
// nothing octal. `length` is how many characters the letter takes.
struct WholeNumberRadix {
    int radix = 8;
    std::size_t length = 0;
};
constexpr WholeNumberRadix whole_number_radix(std::string_view text, std::size_t at) {
    if (at < text.size() && (text[at] == 'H' || text[at] == 'h')) return {16, 1};
    if (at < text.size() && (text[at] == 'O' || text[at] == 'o')) return {8, 1};
    return {8, 0};
}

}  // namespace noimd::console
