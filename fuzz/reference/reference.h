#pragma once
// Earlier forms of the number logic, frozen: the differential fuzzer runs
// them side by side with the code that replaced them.
#include <string>
#include <string_view>

#include "calc/saved_values.h"
#include "console/number_entry.h"
#include "store/values_reader.h"

namespace noimd::reference {

// The typed-number reader before it used the shared number grammar.
console::ParsedNumber parse_number(std::string_view line);
// The number template's text before it used the exact-decimal unit.
std::string format_using(std::string_view number_template, float value);

// The values file's seven significant digits of a nonzero finite magnitude
// (no trailing zeros) and the power of ten of the last one.
struct SevenDigits {
    std::string digits;
    int q = 0;
};
SevenDigits file_seven_digits(float magnitude);
// The values file's number text before it used the exact-decimal unit.
std::string file_number_text(float value);
// The values file's reader before it used the shared number grammar.
ValuesRead read_values_from(std::string_view contents, SavedValues& values, bool cut = false);

}  // namespace noimd::reference
