#pragma once
// Drawing steps the three panels share: the prompt in its colour, a value
// through its template, a plain text, and the blank run that clears the
// prompt row afterwards. Each print ends its line.
#include <cstddef>
#include <string_view>

#include "calc/panels.h"

namespace noimd::calc {

// In the prompt colour at (row, column): the prompt, "? " and the typed
// number, asked again until it is valid. The colour stays the prompt colour.
float prompt_at(PanelContext& context, int row, int column, std::string_view prompt);

void show_value(PanelContext& context, int row, int column, std::string_view number_template,
                float value);
void show_text(PanelContext& context, int row, int column, std::string_view text);
// `width` spaces from (row, column): clears what the prompt wrote there and
// nothing beyond.
void clear_prompt(PanelContext& context, int row, int column, std::size_t width);

}  // namespace noimd::calc
