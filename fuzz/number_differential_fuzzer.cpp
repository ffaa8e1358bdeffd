// The number logic against its earlier form, side by side on the same
// input: the typed-number reader (same single, bit for bit, or the same
// rejection), the number templates' text (the same text), the seven
// digits the values file writes, as the exact-decimal unit gives them (the
// same digits and power of ten), the values file's number text (the same
// text) and the values file's reader (the same singles, bit for bit, and the
// same stop).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "console/exact_decimal.h"
#include "console/number_entry.h"
#include "console/number_template.h"
#include "console/number_text.h"
#include "fuzz/reference/reference.h"
#include "store/values_reader.h"

namespace {

using namespace noimd;

void same_reading(std::string_view line) {
    const console::ParsedNumber now = console::parse_number(line);
    const console::ParsedNumber before = reference::parse_number(line);
    if (now.ok != before.ok) __builtin_trap();
    if (now.ok && std::bit_cast<std::uint32_t>(now.value) != std::bit_cast<std::uint32_t>(before.value))
        __builtin_trap();
    if (!now.ok && now.rejection != before.rejection) __builtin_trap();
}

void same_text(float value, int integer_digits, int decimals) {
    std::string number_template = "x =" + std::string(static_cast<std::size_t>(integer_digits), '#');
    if (decimals > 0) number_template += "." + std::string(static_cast<std::size_t>(decimals), '#');
    number_template += " dB";
    if (console::format_using(number_template, value) != reference::format_using(number_template, value))
        __builtin_trap();
}

void same_seven_digits(float value) {
    if (value == 0.0f) return;
    console::DecimalDigits seven = console::text_digits_of(value);
    console::round_half_up(seven, 7);
    const reference::SevenDigits before = reference::file_seven_digits(std::fabs(value));
    if (seven.digits != before.digits) __builtin_trap();
    if (seven.point - static_cast<int>(seven.digits.size()) != before.q) __builtin_trap();
}

void same_number_text(float value) {
    if (noimd::console::number_text(value) != reference::file_number_text(value)) __builtin_trap();
}

// Both readers start from the same former values, so that the members a
// stopped read leaves alone are compared too.
void same_file_reading(std::string_view contents, bool cut) {
    SavedValues now, before;
    for (int i = 0; i < SavedValues::count; ++i) now.at(i) = before.at(i) = static_cast<float>(i) + 0.5f;
    const ValuesRead read_now = noimd::read_values_from(contents, now, cut);
    const ValuesRead read_before = reference::read_values_from(contents, before, cut);
    if (read_now.stop != read_before.stop || read_now.stored != read_before.stored) __builtin_trap();
    for (int i = 0; i < SavedValues::count; ++i) {
        if (std::bit_cast<std::uint32_t>(now.at(i)) != std::bit_cast<std::uint32_t>(before.at(i)))
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    same_reading(bytes);
    same_file_reading(bytes, false);
    same_file_reading(bytes, true);
    if (size < 6) return 0;
    float value = 0.0f;
    std::memcpy(&value, data, sizeof value);
    if (!std::isfinite(value)) return 0;
    same_text(value, 1 + data[4] % 12, data[5] % 8);
    same_seven_digits(value);
    same_number_text(value);
    return 0;
}
