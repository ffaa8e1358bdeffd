#include "console/number_text.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "console/exact_decimal.h"
#include "failure/run_failure.h"

namespace noimd::console {

namespace {

// Seven significant digits: the single's exact value rounded half up to
// sixteen digits first, so that a tie further down is judged on them, then
// half up to seven (a tie goes away from zero too; the sign is apart).
constexpr int kept_digits = 7;

}  // namespace

std::string number_text(float value) {
    if (!std::isfinite(value)) throw RunFailure("number_text: not a finite value");
    if (value == 0.0f) return "0";  // negative zero too

    DecimalDigits number = text_digits_of(value);
    round_half_up(number, kept_digits);
    // digits (n of them, no trailing zeros) times ten to the power q.
    const std::string& digits = number.digits;
    const int n = static_cast<int>(digits.size());
    const int q = number.point - n;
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

}  // namespace noimd::console
