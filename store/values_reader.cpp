#include "store/values_reader.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>
#include <system_error>

#include "console/number_grammar.h"
#include "failure/run_failure.h"

namespace noimd {

namespace {

constexpr int end_of_file = -1;
constexpr int ctrl_z = 26;  // ends the file wherever it stands

// The bytes of the contents one at a time. A Ctrl+Z ends them as the end
// of the contents does; only the latter counts as the place where a bound
// may have cut them.
class FileBytes {
public:
    explicit FileBytes(std::string_view contents) : contents_(contents) {}

    int peek() const {
        if (position_ == contents_.size()) return end_of_file;
        const int byte = static_cast<unsigned char>(contents_[position_]);
        return byte == ctrl_z ? end_of_file : byte;
    }
    void advance() { ++position_; }
    bool at_contents_end() const { return position_ == contents_.size(); }

private:
    std::string_view contents_;
    std::size_t position_ = 0;
};

// Collects one field: everything up to a comma, blank or CR. NUL bytes are
// dropped; LF belongs to the field, and a CR straight after LF is dropped
// instead of ending it.
std::string collect_field(FileBytes& bytes) {
    std::string field;
    bool after_lf = false;
    for (;;) {
        const int byte = bytes.peek();
        if (byte == end_of_file || byte == ',' || byte == ' ') break;
        if (byte == '\r') {
            if (!after_lf) break;
            bytes.advance();
            after_lf = false;
            continue;
        }
        bytes.advance();
        if (byte == 0) continue;
        field += static_cast<char>(byte);
        after_lf = byte == '\n';
    }
    return field;
}

void consume_line_end(FileBytes& bytes) {
    bytes.advance();  // the CR
    if (bytes.peek() == '\n') bytes.advance();
}

// Consumes what ended a field; anything else stays to start the next one.
void consume_separator(FileBytes& bytes) {
    int byte = bytes.peek();
    if (byte == ' ') {
        while (bytes.peek() == ' ') bytes.advance();
        byte = bytes.peek();
    }
    if (byte == ',') {
        bytes.advance();
    } else if (byte == '\r') {
        consume_line_end(bytes);
    }
}

using console::digit_value;
using console::is_decimal_digit;

// A single-precision result of from_chars; a value beyond the single range
// fails, one too small for it (`tiny`) becomes a zero of its sign.
float checked_single(std::string_view text, std::chars_format format, bool tiny) {
    float value = 0.0f;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, format);
    if (result.ec == std::errc::result_out_of_range) {
        if (!tiny) throw RunFailure("read_values: overflow");
        return text.starts_with('-') ? -0.0f : 0.0f;
    }
    return value;
}

// &H hexadecimal, &O or & octal: the digits as an integer.
float integer_form(std::string_view field, std::size_t at) {
    const console::WholeNumberRadix radix = console::whole_number_radix(field, at);
    const int base = radix.radix;
    at += radix.length;
    std::string digits;
    for (; at < field.size() && digit_value(field[at], base) >= 0; ++at) digits += field[at];
    if (digits.empty()) return 0.0f;
    if (base == 8) {
        // Three bits per octal digit, regrouped as hexadecimal digits so that
        // from_chars rounds the integer to a single exactly.
        std::string bits;
        for (char c : digits) {
            const int v = c - '0';
            bits += static_cast<char>('0' + ((v >> 2) & 1));
            bits += static_cast<char>('0' + ((v >> 1) & 1));
            bits += static_cast<char>('0' + (v & 1));
        }
        bits.insert(0, (4 - bits.size() % 4) % 4, '0');
        std::string hex;
        for (std::size_t i = 0; i < bits.size(); i += 4) {
            const int v = (bits[i] - '0') * 8 + (bits[i + 1] - '0') * 4 + (bits[i + 2] - '0') * 2 +
                          (bits[i + 3] - '0');
            hex += "0123456789abcdef"[v];
        }
        digits = hex;
    }
    return checked_single(digits, std::chars_format::hex, false);
}

// The number at the start of a field; the rest of the field is ignored and
// a field without a number gives 0.
float field_value(std::string_view field) {
    std::size_t at = console::skip_number_blanks(field, 0);
    if (at < field.size() && field[at] == '&') return integer_form(field, at + 1);

    std::string number;
    if (at < field.size() && console::is_sign(field[at])) {
        if (field[at] == '-') number += '-';
        ++at;
    }
    std::string whole, fraction;
    for (; at < field.size() && is_decimal_digit(field[at]); ++at) whole += field[at];
    if (at < field.size() && field[at] == '.') {
        for (++at; at < field.size() && is_decimal_digit(field[at]); ++at) fraction += field[at];
    }
    if (whole.empty() && fraction.empty()) return 0.0f;
    number += whole.empty() ? "0" : whole;
    number += '.';
    number += fraction;

    // The exponent counts only when a digit follows E or D and its sign.
    long long exponent = 0;
    if (at < field.size() && console::is_exponent_letter(field[at])) {
        std::size_t e = at + 1;
        bool negative = false;
        if (e < field.size() && console::is_sign(field[e])) negative = field[e++] == '-';
        if (e < field.size() && is_decimal_digit(field[e])) {
            number += negative ? "e-" : "e";
            for (; e < field.size() && is_decimal_digit(field[e]); ++e) {
                number += field[e];
                exponent = std::min(exponent * 10 + (field[e] - '0'), 1'000'000'000LL);
            }
            if (negative) exponent = -exponent;
        }
    }

    // Where the first nonzero digit stands decides whether a number outside
    // the range is too large or too small for it.
    long long lead = static_cast<long long>(whole.size());
    const std::size_t first_nonzero = (whole + fraction).find_first_not_of('0');
    if (first_nonzero == std::string::npos) return number[0] == '-' ? -0.0f : 0.0f;
    lead -= static_cast<long long>(first_nonzero);
    return checked_single(number, std::chars_format::general, lead + exponent <= 0);
}

ValuesRead read_from(FileBytes& bytes, SavedValues& values, bool cut) {
    for (int i = 0; i < SavedValues::count; ++i) {
        while (bytes.peek() == ' ') bytes.advance();
        if (bytes.peek() == end_of_file) {
            return {cut && bytes.at_contents_end() ? ValuesRead::Stop::Cut : ValuesRead::Stop::EndOfFile, i};
        }
        const std::string field = collect_field(bytes);
        // A field that runs into the cut may have lost its end: not stored.
        if (cut && bytes.at_contents_end()) return {ValuesRead::Stop::Cut, i};
        // What follows the last value is never looked at.
        if (i + 1 < SavedValues::count) consume_separator(bytes);
        try {
            values.at(i) = field_value(field);
        } catch (const RunFailure&) {
            return {ValuesRead::Stop::OutOfRange, i};
        }
    }
    return {ValuesRead::Stop::Complete, SavedValues::count};
}

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

}  // namespace

ValuesRead read_values_from(std::string_view contents, SavedValues& values, bool cut) {
    // Some editors put a UTF-8 byte-order mark at the start of a text file.
    if (contents.starts_with(byte_order_mark)) contents.remove_prefix(byte_order_mark.size());
    FileBytes bytes(contents);
    return read_from(bytes, values, cut);
}

void read_values(std::string_view contents, SavedValues& values) {
    switch (read_values_from(contents, values).stop) {
        case ValuesRead::Stop::Complete:
            return;
        case ValuesRead::Stop::OutOfRange:
            throw RunFailure("read_values: overflow");
        case ValuesRead::Stop::EndOfFile:
        case ValuesRead::Stop::Cut:
            break;
    }
    throw RunFailure("read_values: end of file");
}

}  // namespace noimd
