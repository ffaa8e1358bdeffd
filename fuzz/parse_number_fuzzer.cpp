// Any bytes as a typed line: parse_number must not crash, must give a finite
// single when it accepts, and must not care about blanks around the number.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/number_entry.h"

using noimd::console::parse_number;
using noimd::console::ParsedNumber;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const ParsedNumber number = parse_number(line);
    if (number.ok && !std::isfinite(number.value)) __builtin_trap();

    const ParsedNumber padded = parse_number(" \t" + std::string(line) + " \n");
    if (padded.ok != number.ok) __builtin_trap();
    if (number.ok && std::signbit(padded.value) != std::signbit(number.value)) __builtin_trap();
    if (number.ok && padded.value != number.value) __builtin_trap();
    if (!number.ok && padded.rejection != number.rejection) __builtin_trap();
    return 0;
}
