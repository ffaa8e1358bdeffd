#include "lifetime/values_text.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "failure/run_failure.h"

namespace noimd {

namespace {

// The magnitude of a nonzero finite single as seven significant digits
// without trailing zeros (`digits`, n of them) times ten to the power `q`.
struct SevenDigits {
    std::string digits;
    int q = 0;
};

SevenDigits seven_digits(float magnitude) {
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

}  // namespace

std::string number_text(float value) {
    if (!std::isfinite(value)) throw RunFailure("number_text: not a finite value");
    if (value == 0.0f) return "0";  // negative zero too

    const auto [digits, q] = seven_digits(std::fabs(value));
    const int n = static_cast<int>(digits.size());
    std::string text = value < 0.0f ? "-" : "";
    if (std::abs(q) <= 7 && q + n <= 7) {
        if (q + n <= 0) {
            text += '.';
            text.append(static_cast<std::size_t>(-(q + n)), '0');
            text += digits;
        } else if (q >= 0) {
            text += digits;
            text.append(static_cast<std::size_t>(q), '0');
        } else {
            const auto whole = static_cast<std::size_t>(q + n);
            text += digits.substr(0, whole);
            text += '.';
            text += digits.substr(whole);
        }
    } else {
        text += digits[0];
        if (n > 1) {
            text += '.';
            text += digits.substr(1);
        }
        const int exponent = q + n - 1;
        text += exponent < 0 ? "E-" : "E+";
        const std::string exponent_digits = std::to_string(std::abs(exponent));
        if (exponent_digits.size() < 2) text += '0';
        text += exponent_digits;
    }
    return text;
}

std::string write_form(const SavedValues& values) {
    std::string line;
    for (int i = 0; i < SavedValues::count; ++i) {
        if (i > 0) line += ',';
        line += number_text(values.at(i));
    }
    return line + "\r\n";
}

}  // namespace noimd
