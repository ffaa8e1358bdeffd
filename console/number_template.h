#pragma once
// Number templates: "1. Pi  =#####.# dBm" is a literal prefix, one digit
// field (#####.#) and a literal suffix. format_using renders one stored
// single through it: rounded half away from zero to the field's decimals,
// right-aligned, "%" overflow form when it does not fit, exponent form when
// it is far too wide.
#include <string>
#include <string_view>

#include "console/text_screen.h"

namespace noimd::console {

// Pure; never fails for a finite value.
std::string format_using(std::string_view number_template, float value);
// put_text of format_using at the cursor (no fit rule), then new_line.
void print_using(TextScreen& screen, std::string_view number_template, float value);

}  // namespace noimd::console
