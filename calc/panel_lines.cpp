/*
 * Draws a panel's prompts, values and texts on the console screen and runs one entry from prompt
 * to redraw. Everything works on the PanelContext passed in. take_entry prompts, hands the number
 * to the given store function and blanks the prompt; enter_input then runs the panel's
 * recomputation. The screen's colour is shared state that carries over from one step to the next.
 */
#include "calc/panel_lines.h"

#include <string>

#include "console/number_entry.h"
#include "console/number_template.h"
#include "console/page_frame.h"
#include "console/program_palette.h"

namespace noimd::calc {

float prompt_at(PanelContext& context, int row, int column, std::string_view prompt) {
    console::TextScreen& screen = context.console.screen();
    screen.set_color(console::prompt_attribute);
    screen.locate(row, column);
    return console::prompt_number(context.console, prompt);
}

void show_value(PanelContext& context, int row, int column, std::string_view number_template,
                float value) {
    console::TextScreen& screen = context.console.screen();
    screen.locate(row, column);
    console::print_using(screen, number_template, value);
}

void show_field(PanelContext& context, const PanelField& field) {
    show_value(context, field.row, field.column, field.line_template, context.values.*field.member);
}

void show_unnumbered_field(PanelContext& context, const PanelField& field) {
    show_value(context, field.row, field.unnumbered_column(), field.unnumbered_template(),
               context.values.*field.member);
}

void show_text(PanelContext& context, int row, int column, std::string_view text) {
    console::print_at(context.console.screen(), row, column, text);
}

void clear_prompt(PanelContext& context, int row, int column, std::size_t width) {
    // The temporary string lives until the call returns, so the view passed on stays valid while
    // it is printed.
    show_text(context, row, column, std::string(width, ' '));
}

void store_and_show_field(PanelContext& context, const PanelField& field, float value) {
    // Storing must come first: show_field reads the value back from context.values, so the screen
    // shows what was stored, not what was typed.
    apply_typed_input(context.values, context.derived, field.member, value);
    show_field(context, field);
}

void take_entry(PanelContext& context, const Panel& panel, const PanelField& field, StoreAndShow store) {
    const float value = prompt_at(context, panel.prompt_row, panel.prompt_column, field.prompt);
    // prompt_at leaves the prompt colour set; without this, whatever the store function prints
    // would appear in that colour.
    context.console.screen().set_color(console::text_attribute);
    store(context, field, value);
    clear_prompt(context, panel.prompt_row, panel.prompt_column, field.prompt_clear);
}

void enter_input(PanelContext& context, const Panel& panel, const PanelField& field, StoreAndShow store) {
    take_entry(context, panel, field, store);
    panel.recompute(context);
}

}  // namespace noimd::calc
