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

// A finite single's magnitude m x 2^e as an integer N in limbs of nine
// decimal digits, least significant first, and the number of N's digits
// after the point: m x 2^e itself, or m x 5^n for e = -n (m x 2^-n = m x
// 5^n / 10^n).
struct ExactInteger {
    static constexpr std::uint64_t limb = 1'000'000'000;
    // At most 2^24 x 5^149 < 10^112: thirteen limbs.
    std::array<std::uint64_t, 13> limbs{};
    std::size_t used = 0;  // 0: the magnitude is zero
    int fraction_digits = 0;

    explicit ExactInteger(float magnitude) {
        const auto bits = std::bit_cast<std::uint32_t>(magnitude);
        const auto biased = static_cast<int>((bits >> 23) & 0xFFu);
        std::uint32_t mantissa = bits & 0x7FFFFFu;
        int exponent = -149;  // subnormals
        if (biased != 0) {
            mantissa |= 0x800000u;
            exponent = biased - 150;
        }
        if (mantissa == 0) return;
        limbs[0] = mantissa;  // below 2^24, one limb
        used = 1;
        // Multiplied by as large a power at a time as a limb product keeps
        // within 64 bits.
        fraction_digits = exponent < 0 ? -exponent : 0;
        for (int left = exponent; left > 0; left -= 29) multiply(std::uint64_t{1} << std::min(left, 29));
        for (int left = fraction_digits; left > 0; left -= 13) {
            std::uint64_t power = 1;
            for (int i = 0; i < std::min(left, 13); ++i) power *= 5;
            multiply(power);
        }
    }

    void multiply(std::uint64_t factor) {
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < used; ++i) {
            const std::uint64_t product = limbs[i] * factor + carry;
            limbs[i] = product % limb;
            carry = product / limb;
        }
        for (; carry != 0; carry /= limb) limbs[used++] = carry % limb;
    }

    // Limb k's nine digits, the top limb's without its leading zeros (from
    // the returned offset on).
    int nine_digits(std::size_t k, char (&nine)[9]) const {
        std::uint64_t rest = limbs[k];
        for (int i = 8; i >= 0; --i, rest /= 10) nine[i] = static_cast<char>('0' + rest % 10);
        int from = 0;
        if (k + 1 == used) while (from < 8 && nine[from] == '0') ++from;
        return from;
    }
};

}  // namespace

DecimalDigits exact_digits(float magnitude) {
    const ExactInteger exact(magnitude);
    DecimalDigits number;
    if (exact.used == 0) return number;
    number.digits.reserve(exact.used * 9);
    for (std::size_t k = exact.used; k-- > 0;) {
        char nine[9];
        const int from = exact.nine_digits(k, nine);
        number.digits.append(nine + from, nine + 9);
    }
    number.point = static_cast<int>(number.digits.size()) - exact.fraction_digits;
    drop_trailing_zeros(number);
    return number;
}

namespace {

void drop_trailing_zeros(TextDigits& number) {
    while (number.size > 0 && number.digits[static_cast<std::size_t>(number.size - 1)] == '0') --number.size;
}

// One unit added at the last digit kept: trailing nines carry, and all nines
// become a 1 a place further up.
void round_up(TextDigits& number) {
    while (number.size > 0 && number.digits[static_cast<std::size_t>(number.size - 1)] == '9') --number.size;
    if (number.size == 0) {
        number.digits[0] = '1';
        number.size = 1;
        ++number.point;
    } else {
        ++number.digits[static_cast<std::size_t>(number.size - 1)];
    }
}

}  // namespace

// The first text_digits + 1 digits decide: the rounding looks at the first
// dropped digit alone, and where the exact digits are fewer the ones after
// them are zeros, which round nothing and are dropped as trailing zeros.
TextDigits text_digits_in_place(float magnitude) {
    const ExactInteger exact(magnitude);
    TextDigits number;
    if (exact.used == 0) return number;
    std::array<char, text_digits + 1> first{};
    int taken = 0;
    int all = 0;
    for (std::size_t k = exact.used; k-- > 0;) {
        if (taken > text_digits) {  // the rest only counted
            all += 9 * static_cast<int>(k + 1);
            break;
        }
        char nine[9];
        const int from = exact.nine_digits(k, nine);
        all += 9 - from;
        for (int i = from; i < 9 && taken <= text_digits; ++i) first[static_cast<std::size_t>(taken++)] = nine[i];
    }
    number.point = all - exact.fraction_digits;
    const bool up = taken > text_digits && first[text_digits] >= '5';
    number.size = std::min(taken, text_digits);
    std::copy(first.begin(), first.begin() + number.size, number.digits.begin());
    if (up) round_up(number);
    drop_trailing_zeros(number);
    return number;
}

void round_half_up(TextDigits& number, int kept) {
    if (kept >= number.size) return;
    if (kept < 0) {  // the first dropped digit is a leading zero
        number.size = 0;
        return;
    }
    const bool up = number.digits[static_cast<std::size_t>(kept)] >= '5';
    number.size = kept;
    if (up) round_up(number);
    drop_trailing_zeros(number);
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
