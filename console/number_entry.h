#pragma once
// Prompted number entry: prompt and "? ", an edited line, and the number read
// from it; bad lines answered with "Redo from start" and asked again.
#include <cmath>
#include <optional>
#include <string_view>

#include "console/console.h"

namespace noimd::console {

enum class Rejection { plain, overflow, type_mismatch };

struct ParsedNumber {
    bool ok = false;
    float value = 0.0f;                 // when ok
    Rejection rejection = Rejection::plain;  // when not ok
};

// Reads one number from a typed line (any bytes).
ParsedNumber parse_number(std::string_view line);

// Asks until the line holds a valid number and returns it as a single.
float prompt_number(Console& console, std::string_view prompt);
// The same, except that an empty line (or one of blanks) is no number at all
// rather than 0: for an input that may be left out.
std::optional<float> prompt_optional_number(Console& console, std::string_view prompt);

}  // namespace noimd::console
