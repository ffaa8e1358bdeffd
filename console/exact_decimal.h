#pragma once
// The exact decimal digits of a single and the roundings the program's
// number texts take from them. Every finite single is m x 2^e with a 24-bit
// m, so its expansion is finite (at most about 110 significant digits); it
// is built in exact integer arithmetic, without printf, so that no library rounding
// enters before the program's own.
#include <array>
#include <string>
#include <string_view>

namespace noimd::console {

// A non-negative decimal number 0.d1d2d3... x 10^point. `digits` has no
// leading and no trailing zeros; it is empty for zero.
struct DecimalDigits {
    std::string digits;
    int point = 0;
    bool operator==(const DecimalDigits&) const = default;
};

// The exact decimal expansion of a finite single's magnitude (the sign is
// ignored).
DecimalDigits exact_digits(float magnitude);

// Keeps the first `kept` digits (counted from the first significant one; zero
// or below keeps none) and rounds half up on the first dropped digit. A carry
// out of the kept digits adds a digit in front: 0.96 kept to 1 digit is 1.
void round_half_up(DecimalDigits& number, int kept);

// How many significant digits the texts start from: a single's exact value
// rounded half up to these is where every later rounding begins, so a tie
// further down is judged on them.
inline constexpr int text_digits = 16;

// exact_digits, rounded half up to text_digits.
DecimalDigits text_digits_of(float magnitude);

// text_digits_of in place, without the heap: the same digits (at most
// text_digits of them) and point, for a text made at every drawing.
struct TextDigits {
    std::array<char, text_digits> digits{};
    int size = 0;
    int point = 0;
    std::string_view view() const { return {digits.data(), static_cast<std::size_t>(size)}; }
};
TextDigits text_digits_in_place(float magnitude);
// round_half_up of the same digits.
void round_half_up(TextDigits& number, int kept);

}  // namespace noimd::console
