#pragma once
// Rows, attributes and cell texts of the lineup page, shared by its drawing
// and its key loop.
#include <optional>
#include <string>
#include <string_view>

#include "console/program_palette.h"

namespace noimd::lineup {

inline constexpr int first_stage_row = 6;  // stages 1 to 12 on rows 6 to 17
inline constexpr int totals_row = 20;      // rows 20 to 22
inline constexpr int prompt_row = 24;
inline constexpr int status_row = 27;
inline constexpr int prompt_column = 4;
inline constexpr int name_column = 4;

using console::prompt_attribute;
using console::text_attribute;
inline constexpr int choice_attribute = console::title_attribute;     // the chosen field
inline constexpr int highlight_attribute = console::lines_attribute;  // the largest share of each kind

// A value through a bare digit field, right-aligned in a cell of `width`;
// blanks for no value; "%" and asterisks when even the "%" form is too wide.
std::string cell_text(std::string_view digit_field, const std::optional<float>& value, int width);
// A labelled template with its value, or with blanks in the digit field.
std::string total_text(std::string_view number_template, const std::optional<float>& value);

}  // namespace noimd::lineup
