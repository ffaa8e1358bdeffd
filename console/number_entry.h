#pragma once
// Prompted number entry: prompt and "? ", an edited line, and the number read
// from it; bad lines answered with "Redo from start" and asked again.
#include <string_view>
#include <cmath>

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

}  // namespace noimd::console
