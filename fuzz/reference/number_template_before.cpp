// The number templates' text as it was before the exact-decimal unit took
// over its digits; kept as the reference of the differential fuzzer.
#include "fuzz/reference/reference.h"

#include "console/number_template.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace noimd::reference {

using console::DigitField;
using console::TextScreen;

namespace {

// A non-negative decimal number 0.d1d2d3... x 10^point. `digits` has no
// leading and no trailing zeros; it is empty for zero.
struct DecimalDigits {
    std::string digits;
    int point = 0;
};

void drop_trailing_zeros(DecimalDigits& number) {
    while (!number.digits.empty() && number.digits.back() == '0') number.digits.pop_back();
}

// The exact decimal expansion of a single's magnitude. Every finite single is
// m x 2^e with a 24-bit m, so it has a finite expansion of at most about 110
// significant digits; it is built digit by digit, without printf, so that no
// library rounding enters before the rounding steps below.
DecimalDigits exact_digits(float magnitude) {
    const auto bits = std::bit_cast<std::uint32_t>(magnitude);
    const auto biased = static_cast<int>((bits >> 23) & 0xFFu);
    std::uint32_t mantissa = bits & 0x7FFFFFu;
    int exponent = -149;  // subnormals
    if (biased != 0) {
        mantissa |= 0x800000u;
        exponent = biased - 150;
    }
    DecimalDigits number;
    if (mantissa == 0) return number;

    std::vector<std::uint8_t> little_endian;  // decimal digits, least significant first
    for (std::uint32_t rest = mantissa; rest != 0; rest /= 10) little_endian.push_back(static_cast<std::uint8_t>(rest % 10));
    const auto multiply = [&little_endian](unsigned factor) {
        unsigned carry = 0;
        for (std::uint8_t& digit : little_endian) {
            const unsigned product = digit * factor + carry;
            digit = static_cast<std::uint8_t>(product % 10);
            carry = product / 10;
        }
        for (; carry != 0; carry /= 10) little_endian.push_back(static_cast<std::uint8_t>(carry % 10));
    };
    // m x 2^-n = m x 5^n / 10^n: the point then sits n digits from the right.
    const int fraction_digits = exponent < 0 ? -exponent : 0;
    for (int i = 0; i < exponent; ++i) multiply(2);
    for (int i = 0; i < fraction_digits; ++i) multiply(5);

    number.point = static_cast<int>(little_endian.size()) - fraction_digits;
    for (auto digit = little_endian.rbegin(); digit != little_endian.rend(); ++digit)
        number.digits += static_cast<char>('0' + *digit);
    drop_trailing_zeros(number);
    return number;
}

// Keeps the first `kept` digits (counted from the first significant one; zero
// or below keeps none) and rounds half up on the first dropped digit. A carry
// out of the kept digits adds a digit in front: 0.96 kept to 1 digit is 1.
void round_half_up(DecimalDigits& number, int kept) {
    if (kept >= static_cast<int>(number.digits.size())) return;
    if (kept < 0) {  // the first dropped digit is a leading zero
        number.digits.clear();
        return;
    }
    const bool up = number.digits[static_cast<std::size_t>(kept)] >= '5';
    number.digits.resize(static_cast<std::size_t>(kept));
    if (up) {
        while (!number.digits.empty() && number.digits.back() == '9') number.digits.pop_back();
        if (number.digits.empty()) {
            number.digits.assign(1, '1');
            ++number.point;
        } else {
            ++number.digits.back();
        }
    }
    drop_trailing_zeros(number);
}

// The digit at `index` of the digit string, where the string is taken as
// padded with zeros on both sides.
char digit_at(const DecimalDigits& number, int index) {
    if (index < 0 || index >= static_cast<int>(number.digits.size())) return '0';
    return number.digits[static_cast<std::size_t>(index)];
}

// "ddd.ddd": `integer_digits` digits from the front of the string, then the
// point and `decimals` digits (no point when there are no decimals).
std::string digits_with_point(const DecimalDigits& number, int first, int integer_digits, int decimals) {
    std::string text;
    for (int i = 0; i < integer_digits; ++i) text += digit_at(number, first + i);
    if (decimals > 0) text += '.';
    for (int i = 0; i < decimals; ++i) text += digit_at(number, first + integer_digits + i);
    return text;
}

// Beyond this excess of sign and integer digits over the field's integer
// positions the value is shown with an exponent.
constexpr int widest_overflow = 4;

std::string render_field(const DigitField& field, float value) {
    const int I = field.IntDigits;
    const int D = field.Decimals;
    const bool negative = value < 0.0f;  // a negative zero is not below zero
    const int S = negative ? 1 : 0;
    const std::string sign = negative ? "-" : "";

    DecimalDigits shown = exact_digits(negative ? -value : value);
    round_half_up(shown, 16);
    const DecimalDigits significant = shown;
    round_half_up(shown, shown.point + D);
    const int K = shown.digits.empty() ? 0 : std::max(shown.point, 0);

    if (S + K <= I) {
        // The integer digits start at index point - K; below 1 that is a single "0".
        const std::string number =
            sign + digits_with_point(shown, shown.point - std::max(K, 1), std::max(K, 1), D);
        const auto width = static_cast<std::size_t>(field.width());
        return std::string(width > number.size() ? width - number.size() : 0, ' ') + number;
    }
    if (S + K - I <= widest_overflow) return "%" + sign + digits_with_point(shown, 0, K, D);

    // One integer position stays reserved for the sign, so there are P.
    const int P = std::max(I - 1, 1);
    DecimalDigits mantissa = significant;
    round_half_up(mantissa, P + D);
    const int X = mantissa.point - P;
    std::string exponent = std::to_string(X < 0 ? -X : X);
    if (exponent.size() < 2) exponent.insert(0, 1, '0');
    return std::string("%") + (negative ? "-" : " ") + digits_with_point(mantissa, 0, P, D) + "E" +
           (X < 0 ? "-" : "+") + exponent;
}

}  // namespace

std::string format_using(std::string_view number_template, float value) {
    const std::optional<DigitField> field = console::find_digit_field(number_template);
    if (!field) return std::string(number_template);
    std::string text(number_template.substr(0, field->start));
    text += render_field(*field, value);
    text += number_template.substr(field->start + field->width());
    return text;
}

}  // namespace noimd::reference
