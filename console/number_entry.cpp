#include "console/number_entry.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/line_editor.h"
#include "console/number_grammar.h"

namespace noimd::console {

namespace {

// Blanks ignored anywhere inside a typed decimal number.
bool is_inner_blank(char c) { return is_number_blank(c) || c == '\r'; }
bool is_suffix(char c) { return c == '!' || c == '#' || c == '%' || c == '&' || c == '@'; }

constexpr std::size_t significant_digits = 19;
// Half a unit in the last place above the largest single: from here on a
// double rounds to infinity as a single.
constexpr double single_overflow = 0x1.ffffffp+127;

ParsedNumber value(float v) { return {true, v, Rejection::plain}; }
ParsedNumber rejected(Rejection why) { return {false, 0.0f, why}; }

// True when the rest of the line from `i` is blanks only.
bool only_blanks_from(std::string_view line, std::size_t i) { return skip_number_blanks(line, i) == line.size(); }

// "&H1F", "&O17", "&17", with `i` just after the "&". No blanks inside.
ParsedNumber read_whole_number(std::string_view line, std::size_t i) {
    const WholeNumberRadix form = whole_number_radix(line, i);
    i += form.length;
    const auto radix = static_cast<std::uint32_t>(form.radix);
    // More digits than 32 bits hold simply wrap modulo 2^32.
    std::uint32_t bits = 0;
    for (int d; i < line.size() && (d = digit_value(line[i], form.radix)) >= 0; ++i) {
        bits = bits * radix + static_cast<std::uint32_t>(d);
    }
    const char suffix = i < line.size() && is_suffix(line[i]) ? line[i++] : '\0';
    const std::int32_t number = (bits >> 16) == 0 && suffix != '&'
                                    ? static_cast<std::int16_t>(bits)
                                    : static_cast<std::int32_t>(bits);
    if (suffix == '%' && (number < -32768 || number > 32767)) return rejected(Rejection::type_mismatch);
    if (!only_blanks_from(line, i)) return rejected(Rejection::plain);
    return value(static_cast<float>(number));
}

// The decimal form as read: up to 19 significant digits, and the power of
// ten that places them (value = digits x 10^scale x 10^exponent).
struct DecimalNumber {
    bool negative = false;
    std::string digits;       // no leading zeros; empty for zero
    std::int64_t scale = 0;
    bool point = false;
    int digits_after_point = 0;
    bool has_exponent = false;
    std::int64_t exponent = 0;
};

// Reads the decimal form from `i`, skipping inner blanks; returns the index
// after the last character that belongs to the number (suffix excluded).
class DecimalReader {
public:
    DecimalReader(std::string_view line, std::size_t i) : line_(line), i_(i) {}

    int peek() {
        while (i_ < line_.size() && is_inner_blank(line_[i_])) ++i_;
        return i_ < line_.size() ? static_cast<unsigned char>(line_[i_]) : -1;
    }
    void take() { ++i_; }
    std::size_t index() const { return i_; }

    DecimalNumber read() {
        DecimalNumber n;
        if (is_sign(static_cast<char>(peek()))) {
            n.negative = peek() == '-';
            take();
        }
        read_mantissa(n);
        const int c = peek();
        if (c >= 0 && is_exponent_letter(static_cast<char>(c))) {
            take();
            read_exponent(n);
        }
        return n;
    }

private:
    void read_mantissa(DecimalNumber& n) {
        for (int c = peek();; c = peek()) {
            if (c == '.' && !n.point) {
                n.point = true;
            } else if (c >= 0 && is_decimal_digit(static_cast<char>(c))) {
                if (n.point) ++n.digits_after_point;
                if (n.digits.empty() && c == '0') {
                    if (n.point) --n.scale;  // a leading zero only places the point
                } else if (n.digits.size() < significant_digits) {
                    n.digits += static_cast<char>(c);
                    if (n.point) --n.scale;
                } else if (!n.point) {
                    ++n.scale;  // a digit past the 19th still counts for the magnitude
                }
            } else {
                return;
            }
            take();
        }
    }

    void read_exponent(DecimalNumber& n) {
        n.has_exponent = true;
        bool negative = false;
        if (is_sign(static_cast<char>(peek()))) {
            negative = peek() == '-';
            take();
        }
        // Far beyond any double already; the cap only keeps the sum in range.
        constexpr std::int64_t cap = 1'000'000;
        std::int64_t e = 0;
        for (int c = peek(); c >= 0 && is_decimal_digit(static_cast<char>(c)); c = peek()) {
            e = std::min(e * 10 + (c - '0'), cap);
            take();
        }
        n.exponent = negative ? -e : e;
    }

    std::string_view line_;
    std::size_t i_;
};

// Whether digits x 10^power, as a whole number, is at most `limit`.
bool whole_within(const std::string& digits, std::int64_t power, std::uint64_t limit) {
    if (digits.empty()) return true;
    if (power < 0) return false;
    std::uint64_t magnitude = std::strtoull(digits.c_str(), nullptr, 10);
    for (std::int64_t p = 0; p < power; ++p) {
        if (__builtin_mul_overflow(magnitude, 10u, &magnitude)) return false;
    }
    return magnitude <= limit;
}

bool suffix_accepts(char suffix, const DecimalNumber& n) {
    const auto within = [&n](std::int64_t power, std::uint64_t positive_limit) {
        return whole_within(n.digits, power, n.negative ? positive_limit + 1 : positive_limit);
    };
    switch (suffix) {
    case '%': return !n.point && !n.has_exponent && within(n.scale, 32767);
    case '&': return !n.point && !n.has_exponent && within(n.scale, 2147483647);
    case '@':
        return !n.has_exponent && n.digits_after_point <= 4 &&
               within(n.scale + 4, 9223372036854775807ull);
    default: return true;  // "!" and "#"
    }
}

ParsedNumber to_single(const DecimalNumber& n) {
    if (n.digits.empty()) return value(0.0f);
    // The digits and one decimal exponent, without a point: from_chars reads
    // this the same in every locale and rounds it correctly.
    const std::int64_t power = n.scale + n.exponent;
    std::array<char, significant_digits + 32> text{};
    char* end = std::copy(n.digits.begin(), n.digits.end(), text.data());
    *end++ = 'e';
    end = std::to_chars(end, text.data() + text.size(), power).ptr;
    double magnitude = 0.0;
    if (std::from_chars(text.data(), end, magnitude).ec == std::errc::result_out_of_range) {
        // Past the doubles either way: the digits start with one that is not
        // 0, so a number of 1 or more is too large and any other too small.
        if (static_cast<std::int64_t>(n.digits.size()) + power > 0) return rejected(Rejection::overflow);
        return value(0.0f);
    }
    if (magnitude >= single_overflow) return rejected(Rejection::overflow);
    const auto single = static_cast<float>(n.negative ? -magnitude : magnitude);
    // Too small for a single: zero, and always positive zero.
    return value(single == 0.0f ? 0.0f : single);
}

ParsedNumber read_decimal_number(std::string_view line, std::size_t i) {
    DecimalReader reader(line, i);
    const DecimalNumber n = reader.read();
    const int next = reader.peek();
    std::size_t rest = reader.index();
    if (next >= 0 && is_suffix(static_cast<char>(next))) {
        if (!suffix_accepts(static_cast<char>(next), n)) return rejected(Rejection::type_mismatch);
        ++rest;
    }
    if (!only_blanks_from(line, rest)) return rejected(Rejection::plain);
    return to_single(n);
}

}  // namespace

ParsedNumber parse_number(std::string_view line) {
    const std::size_t i = skip_number_blanks(line, 0);
    if (i < line.size() && line[i] == '&') return read_whole_number(line, i + 1);
    return read_decimal_number(line, i);
}

namespace {

bool blank_line(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// The prompt loop of both entries; with `blank_is_none` a line of blanks (or
// an empty one) ends it without a number instead of reading as 0.
std::optional<float> ask(Console& console, std::string_view prompt, bool blank_is_none) {
    TextScreen& screen = console.screen();
    for (;;) {
        screen.put_text(prompt);
        screen.put_text("? ");
        const std::string line = edit_line(console);
        screen.new_line();
        if (blank_is_none && blank_line(line)) return std::nullopt;
        const ParsedNumber number = parse_number(line);
        if (number.ok) return number.value;
        if (number.rejection != Rejection::plain) {
            screen.new_line();
            screen.put_text(number.rejection == Rejection::overflow ? "Overflow" : "Type mismatch");
        }
        screen.new_line();
        screen.put_text("Redo from start");
        screen.new_line();
    }
}

}  // namespace

float prompt_number(Console& console, std::string_view prompt) { return *ask(console, prompt, false); }

std::optional<float> prompt_optional_number(Console& console, std::string_view prompt) {
    return ask(console, prompt, true);
}

}  // namespace noimd::console
