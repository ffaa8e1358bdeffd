#pragma once
// Drawing steps the three panels share: the prompt in its colour, a value
// through its template, a plain text, and the blank run that clears the
// prompt row afterwards. Each print ends its line.
#include <cstddef>
#include <string_view>

#include "calc/panel_fields.h"
#include "calc/panel_table.h"
#include "calc/panels.h"

namespace noimd::calc {

// In the prompt colour at (row, column): the prompt, "? " and the typed
// number, asked again until it is valid. The colour stays the prompt colour.
float prompt_at(PanelContext& context, int row, int column, std::string_view prompt);

void show_value(PanelContext& context, int row, int column, std::string_view number_template,
                float value);
// A field's current value through its numbered line, where the main screen
// draws it; show_unnumbered_field from past the number ("Pi  =" at column 8).
void show_field(PanelContext& context, const PanelField& field);
void show_unnumbered_field(PanelContext& context, const PanelField& field);
void show_text(PanelContext& context, int row, int column, std::string_view text);
// `width` spaces from (row, column): clears what the prompt wrote there and
// nothing beyond.
void clear_prompt(PanelContext& context, int row, int column, std::size_t width);

// Stores a typed value in the field's input and reprints what that changed.
using StoreAndShow = void (*)(PanelContext& context, const PanelField& field, float value);
// apply_input, then the field's numbered line.
void store_and_show_field(PanelContext& context, const PanelField& field, float value);

// One entry on `panel`: the field's prompt on the panel's prompt row, in the
// prompt colour, until a number is typed; the panel colour back; `store`
// with the number; the prompt row cleared. A failed store leaves the prompt
// where it is.
void take_entry(PanelContext& context, const Panel& panel, const PanelField& field,
                StoreAndShow store = store_and_show_field);
// take_entry, then the panel's recomputation.
void enter_input(PanelContext& context, const Panel& panel, const PanelField& field,
                 StoreAndShow store = store_and_show_field);

}  // namespace noimd::calc
