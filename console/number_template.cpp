#include "console/number_template.h"

#include <algorithm>

#include "console/exact_decimal.h"

namespace noimd::console {

namespace {

// The digit at `index` of the digit string, where the string is taken as
// padded with zeros on both sides.
char digit_at(const TextDigits& number, int index) {
    if (index < 0 || index >= number.size) return '0';
    return number.digits[static_cast<std::size_t>(index)];
}

// "ddd.ddd": `integer_digits` digits from the front of the string, then the
// point and `decimals` digits (no point when there are no decimals).
std::string digits_with_point(const TextDigits& number, int first, int integer_digits, int decimals) {
    std::string text;
    text.reserve(static_cast<std::size_t>(integer_digits + 1 + decimals));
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

    TextDigits shown = text_digits_in_place(value);
    const TextDigits significant = shown;
    round_half_up(shown, shown.point + D);
    const int K = shown.size == 0 ? 0 : std::max(shown.point, 0);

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
    TextDigits mantissa = significant;
    round_half_up(mantissa, P + D);
    const int X = mantissa.point - P;
    std::string exponent = std::to_string(X < 0 ? -X : X);
    if (exponent.size() < 2) exponent.insert(0, 1, '0');
    return std::string("%") + (negative ? "-" : " ") + digits_with_point(mantissa, 0, P, D) + "E" +
           (X < 0 ? "-" : "+") + exponent;
}

int run_of_hashes(std::string_view text, std::size_t from) {
    std::size_t end = from;
    while (end < text.size() && text[end] == '#') ++end;
    return static_cast<int>(end - from);
}

}  // namespace

std::optional<DigitField> find_digit_field(std::string_view number_template) {
    const std::size_t start = number_template.find('#');
    if (start == std::string_view::npos) return std::nullopt;
    DigitField field;
    field.start = start;
    field.IntDigits = run_of_hashes(number_template, start);
    const std::size_t point = start + static_cast<std::size_t>(field.IntDigits);
    if (point < number_template.size() && number_template[point] == '.')
        field.Decimals = run_of_hashes(number_template, point + 1);
    return field;
}

std::string format_using(std::string_view number_template, float value) {
    const std::optional<DigitField> field = find_digit_field(number_template);
    if (!field) return std::string(number_template);
    std::string text(number_template.substr(0, field->start));
    text += render_field(*field, value);
    text += number_template.substr(field->start + field->width());
    return text;
}

void print_using(TextScreen& screen, std::string_view number_template, float value) {
    screen.put_text(format_using(number_template, value));
    screen.new_line();
}

}  // namespace noimd::console
