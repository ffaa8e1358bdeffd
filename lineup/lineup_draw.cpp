// The lineup page's layout. Rows: 1 shade and title, 3 to 5 the table
// headings, 6 to 17 one stage a row, 20 to 22 the chain's totals, 24 the
// prompt row, 27 the status row, 29 the underline, 30 the key bar.
#include <algorithm>
#include <string>

#include "console/number_template.h"
#include "console/page_frame.h"
#include "lineup/lineup_layout.h"
#include "lineup/lineup_page.h"

namespace noimd::lineup {

namespace {

using console::print_at;

constexpr std::string_view title = " RX Lineup: Cascaded Gain, NF and IP3 ";
constexpr std::string_view key_bar =
    " F1 info  Enter edit  Ins add  Del remove  n NF to panel 2  Esc back  F7 exit";

struct Column {
    int start;
    int width;
    std::string_view number_template;  // the digit field alone
    std::string_view heading;
    std::string_view unit;
};

// The input cells, then the running totals, then the shares. Each cell is two
// columns wider than its digit field, so the "%" form of a value one digit too
// wide still fits; a wider one shows as "%" and asterisks, never running into
// the next cell.
constexpr Column input_g{14, 8, "###.##", "G", "dB"};
constexpr Column input_nf{22, 8, "###.##", "NF", "dB"};
constexpr Column input_ip3{30, 7, "###.#", "IIP3", "dBm"};
constexpr Column total_g{37, 9, "####.##", "G", "dB"};
constexpr Column total_nf{46, 8, "###.##", "NF", "dB"};
constexpr Column total_ip3{54, 8, "####.#", "IIP3", "dBm"};
constexpr Column noise_share{62, 7, "###.#", "NF", "%"};
constexpr Column ip3_share{69, 7, "###.#", "IP3", "%"};

std::string right_aligned(std::string_view text, int width) {
    const std::size_t w = static_cast<std::size_t>(width);
    if (text.size() >= w) return std::string(text);
    return std::string(w - text.size(), ' ') + std::string(text);
}

void print_cell(console::TextScreen& screen, int row, const Column& column, const std::optional<float>& value) {
    print_at(screen, row, column.start, cell_text(column.number_template, value, column.width));
}

// The index of the largest share, or nothing when there is none.
template <typename Member>
std::optional<std::size_t> largest(const Figures& figures, Member member) {
    std::optional<std::size_t> best;
    for (std::size_t k = 0; k < figures.stages.size(); ++k) {
        const std::optional<float>& share = figures.stages[k].*member;
        if (share && (!best || *share > *(figures.stages[*best].*member))) best = k;
    }
    return best;
}

const Column& column_of(Field field) {
    switch (field) {
        case Field::G: return input_g;
        case Field::NF: return input_nf;
        case Field::IIP3: return input_ip3;
        case Field::Name: break;
    }
    return input_g;
}

void draw_headings(console::TextScreen& screen, const Choice* choice) {
    print_at(screen, 3, input_g.start + 4, "Stage inputs");
    print_at(screen, 3, total_g.start + 4, "At the stage output");
    print_at(screen, 3, noise_share.start + 4, "Shares");
    print_at(screen, 4, 2, "#");
    if (choice && choice->field == Field::Name) screen.set_color(choice_attribute);
    print_at(screen, 4, name_column, "Name");
    screen.set_color(text_attribute);
    for (const Column* column : {&input_g, &input_nf, &input_ip3, &total_g, &total_nf, &total_ip3,
                                 &noise_share, &ip3_share}) {
        const bool chosen = choice && choice->field != Field::Name && column == &column_of(choice->field);
        if (chosen) screen.set_color(choice_attribute);
        print_at(screen, 4, column->start, right_aligned(column->heading, column->width));
        screen.set_color(text_attribute);
        print_at(screen, 5, column->start, right_aligned(column->unit, column->width));
    }
}

void draw_stage(console::TextScreen& screen, std::size_t k, const Stage& stage,
                const calc::CascadeStageResults& results, const Choice* choice,
                std::optional<std::size_t> top_noise, std::optional<std::size_t> top_ip3) {
    const int row = first_stage_row + static_cast<int>(k);
    const bool chosen_row = choice && choice->stage == k;
    print_at(screen, row, 1, right_aligned(std::to_string(k + 1), 2) + (chosen_row ? ">" : " "));

    const auto chosen = [&](Field field) { return chosen_row && choice->field == field; };
    if (chosen(Field::Name)) screen.set_color(choice_attribute);
    std::string name = stage.name;
    name.resize(name_limit, ' ');
    print_at(screen, row, name_column, name);
    screen.set_color(text_attribute);

    const std::pair<Field, std::optional<float>> inputs[] = {
        {Field::G, stage.G}, {Field::NF, stage.NF}, {Field::IIP3, stage.IIP3}};
    for (const auto& [field, value] : inputs) {
        if (chosen(field)) screen.set_color(choice_attribute);
        print_cell(screen, row, column_of(field), value);
        screen.set_color(text_attribute);
    }
    print_cell(screen, row, total_g, results.G);
    print_cell(screen, row, total_nf, results.NF);
    print_cell(screen, row, total_ip3, results.IIP3);
    if (top_noise == k) screen.set_color(highlight_attribute);
    print_cell(screen, row, noise_share, results.noise_share);
    screen.set_color(top_ip3 == k ? highlight_attribute : text_attribute);
    print_cell(screen, row, ip3_share, results.ip3_share);
    screen.set_color(text_attribute);
}

// A total: its label and unit always, the number only when it was computed.
void draw_total(console::TextScreen& screen, int row, int column, std::string_view number_template,
                const std::optional<float>& value) {
    print_at(screen, row, column, total_text(number_template, value));
}

}  // namespace

std::string cell_text(std::string_view digit_field, const std::optional<float>& value, int width) {
    if (!value) return std::string(static_cast<std::size_t>(width), ' ');
    const std::string text = console::format_using(digit_field, *value);
    if (text.size() > static_cast<std::size_t>(width)) {
        return "%" + std::string(static_cast<std::size_t>(width - 1), '*');
    }
    return right_aligned(text, width);
}

std::string total_text(std::string_view number_template, const std::optional<float>& value) {
    if (value) return console::format_using(number_template, *value);
    const std::optional<console::DigitField> field = console::find_digit_field(number_template);
    std::string text(number_template);
    if (field) text.replace(field->start, field->width(), field->width(), ' ');
    return text;
}

void draw_lineup_page(console::TextScreen& screen, const std::vector<Stage>& stages,
                      const Figures& figures, float B, std::string_view status, const Choice* choice) {
    screen.clear_screen();
    console::draw_title_row(screen, title, static_cast<int>(console::screen_columns - title.size()) / 2 + 1);

    screen.set_color(text_attribute);
    draw_headings(screen, choice);
    if (stages.empty()) print_at(screen, first_stage_row, name_column, "No stages yet: Ins adds one.");
    const std::optional<std::size_t> top_noise = largest(figures, &calc::CascadeStageResults::noise_share);
    const std::optional<std::size_t> top_ip3 = largest(figures, &calc::CascadeStageResults::ip3_share);
    for (std::size_t k = 0; k < stages.size() && k < figures.stages.size(); ++k) {
        draw_stage(screen, k, stages[k], figures.stages[k], choice, top_noise, top_ip3);
    }

    print_at(screen, totals_row - 1, 4, "Chain");
    draw_total(screen, totals_row, 4, "G    =#####.## dB", figures.G);
    draw_total(screen, totals_row + 1, 4, "NF   =#####.## dB", figures.NF);
    draw_total(screen, totals_row + 2, 4, "T    =######.# K ", figures.T);
    draw_total(screen, totals_row, 30, "IIP3 =#####.# dBm", figures.IIP3);
    draw_total(screen, totals_row + 1, 30, "OIP3 =#####.# dBm", figures.OIP3);
    draw_total(screen, totals_row, 56, "B   =####.### kHz", B);
    draw_total(screen, totals_row + 1, 56, "Pn  =#####.# dBm", figures.Pn);
    draw_total(screen, totals_row + 2, 56, "DR  =#####.# dB", figures.DR);

    if (!status.empty()) {
        screen.set_color(prompt_attribute);
        print_at(screen, status_row, 4, status.substr(0, console::screen_columns - 4));
    }

    // The key bar is written without a line end, which would scroll the
    // viewport with the page in it.
    console::draw_underline_row(screen);
    console::put_key_bar(screen, key_bar);
    screen.set_color(text_attribute);
}

void draw_loaded_lineup(console::TextScreen& screen, const LineupState& state, float B) {
    const Figures figures = lineup_figures(state.stages, state.settings, B);
    draw_lineup_page(screen, state.stages, figures, B,
                     state.file_notice.empty() ? figures.failure : state.file_notice, nullptr);
}

}  // namespace noimd::lineup
