#include "console/exact_decimal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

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

    // The integer m x 2^e or m x 5^n in limbs of nine decimal digits, least
    // significant first, multiplied by as large a power at a time as a limb
    // product keeps within 64 bits.
    constexpr std::uint64_t limb = 1'000'000'000;
    // At most 2^24 x 5^149 < 10^112: thirteen limbs.
    std::array<std::uint64_t, 13> limbs{mantissa};  // below 2^24, one limb
    std::size_t used = 1;
    const auto multiply = [&limbs, &used](std::uint64_t factor) {
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < used; ++i) {
            const std::uint64_t product = limbs[i] * factor + carry;
            limbs[i] = product % limb;
            carry = product / limb;
        }
        for (; carry != 0; carry /= limb) limbs[used++] = carry % limb;
    };
    // m x 2^-n = m x 5^n / 10^n: the point then sits n digits from the right.
    const int fraction_digits = exponent < 0 ? -exponent : 0;
    for (int left = exponent; left > 0; left -= 29) multiply(std::uint64_t{1} << std::min(left, 29));
    for (int left = fraction_digits; left > 0; left -= 13) {
        std::uint64_t power = 1;
        for (int i = 0; i < std::min(left, 13); ++i) power *= 5;
        multiply(power);
    }

    // The top limb without its leading zeros, every other one in nine digits.
    number.digits.reserve(used * 9);
    for (std::size_t k = used; k-- > 0;) {
        char nine[9];
        std::uint64_t rest = limbs[k];
        for (int i = 8; i >= 0; --i, rest /= 10) nine[i] = static_cast<char>('0' + rest % 10);
        int from = 0;
        if (k + 1 == used) while (from < 8 && nine[from] == '0') ++from;
        number.digits.append(nine + from, nine + 9);
    }
    number.point = static_cast<int>(number.digits.size()) - fraction_digits;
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
