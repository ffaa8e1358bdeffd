#include "console/exact_decimal.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace noimd::console {

namespace {

void drop_trailing_zeros(DecimalDigits& number) {
    while (!number.digits.empty() && number.digits.back() == '0') number.digits.pop_back();
}

}  // namespace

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

DecimalDigits text_digits_of(float magnitude) {
    DecimalDigits number = exact_digits(magnitude);
    round_half_up(number, text_digits);
    return number;
}

}  // namespace noimd::console
