#include "mainscreen/main_screen.h"

#include <span>
#include <string>

#include "calc/panel_fields.h"
#include "calc/panel_table.h"
#include "console/number_template.h"
#include "console/page_frame.h"
#include "console/program_palette.h"

namespace noimd::mainscreen {

namespace {

using console::print_at;

constexpr std::string_view title = " RX Noise & IMD Calculations ";
constexpr int title_column = 25;
constexpr std::string_view key_bar_text =
    "    < F1 > : info            < F7 > : exit                            QELTA ";

// `text` on row 30 from column 1 in the key bar's colours, then blanks in
// `rest_attribute` to column 80. put_key_bar, not print_key_bar: the line end
// after row 30 would scroll the viewport with the panels in it. The
// attribute in force stays as it was.
void put_key_bar_row(console::TextScreen& screen, std::string_view text, int rest_attribute) {
    const int previous = screen.color();
    text = text.substr(0, console::screen_columns);
    console::put_key_bar(screen, text);
    screen.set_color(rest_attribute);
    screen.put_text(std::string(console::screen_columns - text.size(), ' '));
    screen.set_color(previous);
}

// Each field's numbered line with its value.
void print_fields(console::TextScreen& screen, std::span<const calc::PanelField> fields, const SavedValues& values) {
    for (const calc::PanelField& field : fields) {
        screen.locate(field.row, field.column);
        console::print_using(screen, field.line_template, values.*field.member);
    }
}

}  // namespace

void reinit_screen(console::TextScreen& screen, const SavedValues& values) {
    console::clear_with_program_palette(screen);
    redraw_screen(screen, values);
}

void redraw_screen(console::TextScreen& screen, const SavedValues& values) {
    // Row 30 lies outside the viewport; the line end after it scrolls the
    // viewport once, which is harmless because the caller left it blank.
    console::print_key_bar(screen, key_bar_text);
    console::draw_underline_row(screen);
    console::draw_title_row(screen, title, title_column);

    screen.set_color(console::text_attribute);
    for (std::size_t k = 0; k < calc::panels.size(); ++k) {
        print_at(screen, 4, calc::panels[k].column, calc::panels[k].heading);
        print_fields(screen, calc::fields_of_panels[k], values);
    }

    print_at(screen, 21, 14, "-> Dynamic range:");
}

// As redraw_screen leaves the row on a cleared screen: the blanks after the
// text keep the cleared cells' attribute 0.
void draw_key_bar(console::TextScreen& screen) {
    put_key_bar_row(screen, key_bar_text, console::background_attribute);
}

void show_notice(console::TextScreen& screen, std::string_view text) {
    put_key_bar_row(screen, text, console::title_attribute);
}

}  // namespace noimd::mainscreen
