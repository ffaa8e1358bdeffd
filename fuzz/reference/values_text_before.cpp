// The values file's number text as it was written before it took its
// digits from the exact-decimal unit; the seven digits themselves are the
// frozen copy in file_digits_before.cpp.
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "failure/run_failure.h"
#include "fuzz/reference/reference.h"

namespace noimd::reference {

std::string file_number_text(float value) {
    if (!std::isfinite(value)) throw RunFailure("number_text: not a finite value");
    if (value == 0.0f) return "0";  // negative zero too

    const auto [digits, q] = file_seven_digits(std::fabs(value));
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

}  // namespace noimd::reference
