// The values file's seven significant digits as it works them out today
// (sixteen digits from to_chars, then half up to seven); kept as the
// reference of the differential fuzzer for the exact-decimal unit.
#include <charconv>
#include <string>

#include "fuzz/reference/reference.h"

namespace noimd::reference {

// The magnitude of a nonzero finite single as seven significant digits
// without trailing zeros (`digits`, n of them) times ten to the power `q`.
SevenDigits file_seven_digits(float magnitude) {
    // Sixteen significant digits first, rounded correctly from the exact
    // value; the rounding to seven then judges a tie on those sixteen.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, static_cast<double>(magnitude),
                                       std::chars_format::scientific, 15);
    // text: d.ddddddddddddddde[+-]xx
    std::string digits(1, text[0]);
    digits.append(text + 2, 15);
    int exponent = 0;
    std::from_chars(text + 18 + (text[18] == '+' ? 1 : 0), written.ptr, exponent);

    const bool round_up = digits[7] >= '5';  // a tie goes away from zero too
    digits.resize(7);
    if (round_up) {
        int i = 6;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
            digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++digits[static_cast<std::size_t>(i)];
        } else {
            digits = "1000000";
            ++exponent;
        }
    }
    std::size_t n = 7;
    while (n > 1 && digits[n - 1] == '0') --n;
    digits.resize(n);
    return {digits, exponent - static_cast<int>(n - 1)};
}

}  // namespace noimd::reference
