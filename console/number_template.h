#pragma once
// Number templates: "1. Pi  =#####.# dBm" is a literal prefix, one digit
// field (#####.#) and a literal suffix. format_using renders one stored
// single through it: rounded half away from zero to the field's decimals,
// right-aligned, "%" overflow form when it does not fit, exponent form when
// it is far too wide.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/text_screen.h"

namespace noimd::console {

// The digit field of a template: IntDigits "#", a ".", Decimals "#". It starts
// at the first "#"; a "." that is not followed by "#" (as in "1. ") is a
// literal, and then the field has no decimals and no point.
struct DigitField {
    std::size_t start = 0;  // offset of the first "#" in the template
    int IntDigits = 0;
    int Decimals = 0;

    // W: the number of template characters the field takes.
    std::size_t width() const {
        return static_cast<std::size_t>(IntDigits + (Decimals > 0 ? 1 + Decimals : 0));
    }
    bool operator==(const DigitField&) const = default;
};

// The template's digit field, or nothing when it has no "#".
std::optional<DigitField> find_digit_field(std::string_view number_template);

// Pure; never fails for a finite value. Prefix, rendered field, suffix. A
// template without a digit field comes back unchanged.
std::string format_using(std::string_view number_template, float value);
// put_text of format_using at the cursor (no fit rule), then new_line.
void print_using(TextScreen& screen, std::string_view number_template, float value);

}  // namespace noimd::console
