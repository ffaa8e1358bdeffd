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

void show_text(PanelContext& context, int row, int column, std::string_view text) {
    console::print_at(context.console.screen(), row, column, text);
}

void clear_prompt(PanelContext& context, int row, int column, std::size_t width) {
    show_text(context, row, column, std::string(width, ' '));
}

}  // namespace noimd::calc
