// The lineup page's layout. Rows: 1 shade and title, 3 to 5 the table
// headings, 6 to 17 one stage a row, 18 the chain settings, 19 to 23 the
// chain's totals in three columns, 24 the prompt row, 27 the status row, 29
// the underline, 30 the key bar. Columns 1 to 43 hold the stage inputs
// (number, name, G, NF, IP3, OP1dB); columns 45 to 80 the view that "v"
// chooses: the running totals and shares, the levels at each stage output,
// or the level diagram.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "console/number_template.h"
#include "console/page_frame.h"
#include "lineup/lineup_diagram.h"
#include "lineup/lineup_figure_table.h"
#include "lineup/lineup_layout.h"
#include "lineup/lineup_page.h"

namespace noimd::lineup {

namespace {

constexpr std::string_view title = " RX Lineup: Cascaded Gain, NF and IP3 ";
constexpr std::string_view key_bar =
    " F1 info  Enter edit  o OIP3  v view  Ins/Del stage  n NF to 2  Esc  F7 exit";

// A cell of the table: where it stands, and its heading, unit and digit
// field; a figure's cell takes them from the figure's row.
struct Column {
    constexpr Column(int start_, int width_, std::string_view number_template_, std::string_view heading_,
                     std::string_view unit_)
        : start(start_), width(width_), number_template(number_template_), heading(heading_), unit(unit_) {}
    constexpr Column(int start_, int width_, const LineupFigure& figure_)
        : start(start_), width(width_), number_template(figure_.number_template), heading(figure_.label),
          unit(figure_.unit), figure(&figure_) {}
    int start;
    int width;
    std::string_view number_template;  // the digit field alone
    std::string_view heading;
    std::string_view unit;
    const LineupFigure* figure = nullptr;  // none for the IP3 input, as entered
};

// The input cells. Each is wider than its digit field, so the "%" form of a
// value one digit too wide still fits; a wider one shows as "%" and
// asterisks, never running into the next cell. The NF and IP3 cells have
// their mark in the column after them. The IP3 cell shows the IP3 as it was
// entered, IIP3 or OIP3.
constexpr Column input_g{14, 8, stage_figure("G")};
constexpr Column input_nf{22, 8, stage_figure("NF")};
constexpr Column input_ip3{31, 6, "###.#", "IP3", "dBm"};
constexpr Column input_op1db{38, 6, stage_figure("OP1dB")};

// The cascade view: running totals at each stage output, then the shares
// (the largest of each kind highlighted).
constexpr Column total_g{45, 6, stage_figure("Grun")};
constexpr Column total_nf{51, 6, stage_figure("NFrun")};
constexpr Column total_ip3{57, 6, stage_figure("IIP3run")};
constexpr Column noise_share{63, 6, stage_figure("NFshare")};
constexpr Column ip3_share{69, 6, stage_figure("IP3share")};
constexpr Column p1db_share{75, 6, stage_figure("P1dBshare")};
constexpr const Column* cascade_totals[] = {&total_g, &total_nf, &total_ip3};
constexpr const Column* cascade_shares[] = {&noise_share, &ip3_share, &p1db_share};

// The levels view: at each stage output, one tone, the noise in B, the
// third-order product and the headroom to the stage's OP1dB.
constexpr Column level_pout{45, 9, stage_figure("Pout")};
constexpr Column level_noise{54, 9, stage_figure("Noise")};
constexpr Column level_im3{63, 9, stage_figure("IM3")};
constexpr Column level_headroom{72, 9, stage_figure("Headroom")};

// The chain's totals in three columns, each a chain figure's labelled template.
struct Total {
    int row;  // from totals_row
    int column;
    const LineupFigure& figure;
};
constexpr Total totals[] = {
    {0, 4, chain_figure("G")},     {1, 4, chain_figure("NF")},     {2, 4, chain_figure("T")},
    {0, 30, chain_figure("IIP3")}, {1, 30, chain_figure("OIP3")},  {2, 30, chain_figure("IP1dB")},
    {3, 30, chain_figure("OP1dB")}, {0, 56, chain_figure("B")},    {1, 56, chain_figure("Pn")},
    {2, 56, chain_figure("DR")},   {3, 56, chain_figure("Sensitivity")},
};

// Without a line end: the cells of the right half reach column 80.
using console::put_at;

std::string right_aligned(std::string_view text, int width) {
    const std::size_t w = static_cast<std::size_t>(width);
    if (text.size() >= w) return std::string(text);
    return std::string(w - text.size(), ' ') + std::string(text);
}

void put_cell(console::TextScreen& screen, int row, const Column& column, const std::optional<float>& value) {
    put_at(screen, row, column.start, cell_text(column.number_template, value, column.width));
}

// The stage with the largest (or smallest) value of a figure, or nothing
// when no stage has one.
std::optional<std::size_t> best_of(const std::vector<Stage>& stages, const Figures& figures,
                                   const LineupFigure& figure, bool smallest) {
    std::optional<std::size_t> best;
    std::optional<float> b;
    for (std::size_t k = 0; k < figures.stages.size(); ++k) {
        const std::optional<float> v = figure_value(figure, stages, figures, k);
        if (!v) continue;
        if (!b || (smallest ? *v < *b : *v > *b)) {
            best = k;
            b = v;
        }
    }
    return best;
}

const Column& column_of(Field field) {
    switch (field) {
        case Field::G: return input_g;
        case Field::NF: return input_nf;
        case Field::IIP3: return input_ip3;
        case Field::OP1dB: return input_op1db;
        case Field::Name: break;
    }
    return input_g;
}

bool stage_chosen(const Choice* choice, std::size_t stages) { return choice && choice->stage < stages; }

void draw_heading(console::TextScreen& screen, const Column& column, bool chosen) {
    if (chosen) screen.set_color(choice_attribute);
    put_at(screen, 4, column.start, right_aligned(column.heading, column.width));
    screen.set_color(text_attribute);
    put_at(screen, 5, column.start, right_aligned(column.unit, column.width));
}

void draw_headings(console::TextScreen& screen, const PageContents& page) {
    const Choice* choice = stage_chosen(page.choice, page.stages.size()) ? page.choice : nullptr;
    put_at(screen, 3, input_g.start + 4, "Stage inputs");
    put_at(screen, 4, 2, "#");
    if (choice && choice->field == Field::Name) screen.set_color(choice_attribute);
    put_at(screen, 4, name_column, "Name");
    screen.set_color(text_attribute);
    for (const Column* column : {&input_g, &input_nf, &input_ip3, &input_op1db}) {
        draw_heading(screen, *column, choice && choice->field != Field::Name && column == &column_of(choice->field));
    }
    switch (page.view) {
        case View::Cascade:
            put_at(screen, 3, total_g.start + 1, "At the stage output");
            put_at(screen, 3, noise_share.start + 6, "Shares");
            for (const Column* column : {&total_g, &total_nf, &total_ip3, &noise_share, &ip3_share, &p1db_share}) {
                draw_heading(screen, *column, false);
            }
            break;
        case View::Levels:
            put_at(screen, 3, view_column + 1,
                   page.settings.Pin ? "Levels at the stage output" : "Levels: Pin gives all but the noise");
            for (const Column* column : {&level_pout, &level_noise, &level_im3, &level_headroom}) {
                draw_heading(screen, *column, false);
            }
            break;
        case View::Diagram:
            break;  // the diagram draws its own legend and scale
    }
}

// Where the highlights go: the largest share of each kind, the least headroom.
struct Marks {
    std::optional<std::size_t> top_share[std::size(cascade_shares)];
    std::optional<std::size_t> least_headroom;
};

void put_figure(console::TextScreen& screen, int row, const Column& column, const std::vector<Stage>& stages,
                const Figures& figures, std::size_t k) {
    put_cell(screen, row, column, figure_value(*column.figure, stages, figures, k));
}

void draw_inputs(console::TextScreen& screen, std::size_t k, const std::vector<Stage>& stages, const Figures& figures,
                 const Choice* choice) {
    const Stage& stage = stages[k];
    const StageFigures& own = figures.stages[k];
    const int row = first_stage_row + static_cast<int>(k);
    const bool chosen_row = choice && choice->stage == k;
    put_at(screen, row, 1, right_aligned(std::to_string(k + 1), 2) + (chosen_row ? ">" : " "));

    const auto chosen = [&](Field field) { return chosen_row && choice->field == field; };
    if (chosen(Field::Name)) screen.set_color(choice_attribute);
    std::string name = stage.name;
    name.resize(name_limit, ' ');
    put_at(screen, row, name_column, name);
    screen.set_color(text_attribute);

    // The NF in use (derived for a passive stage) and the IP3 as entered.
    for (const Field field : {Field::G, Field::NF, Field::IIP3, Field::OP1dB}) {
        const Column& column = column_of(field);
        if (chosen(field)) screen.set_color(choice_attribute);
        if (column.figure) put_figure(screen, row, column, stages, figures, k);
        else put_cell(screen, row, column, stage.OIP3 ? stage.OIP3 : stage.IIP3);
        screen.set_color(text_attribute);
    }
    if (own.passive && own.stage_NF) put_at(screen, row, input_nf.start + input_nf.width, std::string(1, derived_mark));
    if (stage.OIP3) put_at(screen, row, input_ip3.start + input_ip3.width, std::string(1, oip3_mark));
}

void draw_cascade(console::TextScreen& screen, int row, std::size_t k, const std::vector<Stage>& stages,
                  const Figures& figures, const Marks& marks) {
    for (const Column* column : cascade_totals) put_figure(screen, row, *column, stages, figures, k);
    for (std::size_t i = 0; i < std::size(cascade_shares); ++i) {
        screen.set_color(marks.top_share[i] == k ? highlight_attribute : text_attribute);
        put_figure(screen, row, *cascade_shares[i], stages, figures, k);
    }
    screen.set_color(text_attribute);
}

void draw_levels(console::TextScreen& screen, int row, std::size_t k, const std::vector<Stage>& stages,
                 const Figures& figures, const Marks& marks) {
    const StageFigures& s = figures.stages[k];
    for (const Column* column : {&level_pout, &level_noise, &level_im3}) {
        put_figure(screen, row, *column, stages, figures, k);
    }
    const bool compressed = s.levels.Headroom && *s.levels.Headroom < 0.0f;
    if (compressed) screen.set_color(prompt_attribute);
    else if (marks.least_headroom == k) screen.set_color(highlight_attribute);
    put_figure(screen, row, level_headroom, stages, figures, k);
    screen.set_color(text_attribute);
}

// One setting: its label, and its value in use (the default for SNR and
// Tphys when not set), the chosen one's label and number in the choice
// attribute: the label shows the choice when the number is empty.
void draw_setting(console::TextScreen& screen, int column, std::string_view label, const LineupFigure& setting,
                  const std::optional<float>& value, bool chosen) {
    if (chosen) screen.set_color(choice_attribute);
    put_at(screen, settings_row, column, label);
    put_at(screen, settings_row, column + static_cast<int>(label.size()),
           cell_text(setting.label, value, 7));
    screen.set_color(text_attribute);
    put_at(screen, settings_row, column + static_cast<int>(label.size()) + 8, setting.unit);
}

void draw_settings(console::TextScreen& screen, const PageContents& page) {
    const bool chosen_row = page.choice && page.choice->stage >= page.stages.size();
    const auto chosen = [&](Setting setting) { return chosen_row && page.choice->setting == setting; };
    put_at(screen, settings_row, 1, std::string("  ") + (chosen_row ? ">" : " ") + "Settings");
    draw_setting(screen, 14, "Pin =", chain_figure("Pin"), page.settings.Pin, chosen(Setting::Pin));
    draw_setting(screen, 34, "SNR =", chain_figure("SNR"), page.settings.snr(), chosen(Setting::SNR));
    draw_setting(screen, 54, "Tphys =", chain_figure("Tphys"), page.settings.tphys(), chosen(Setting::Tphys));
}

// The totals: each label and unit always, the number only when it was computed.
void draw_totals(console::TextScreen& screen, const Figures& figures, float B) {
    put_at(screen, totals_row - 1, 4, "Chain");
    for (const Total& total : totals) {
        put_at(screen, totals_row + total.row, total.column,
               total_text(total.figure.label, &total.figure == &chain_figure("B") ? B : figure_value(total.figure, {}, figures)));
    }
}

}  // namespace

std::string cell_text(std::string_view digit_field, const std::optional<float>& value, int width) {
    if (!value) return std::string(static_cast<std::size_t>(width), ' ');
    const std::string text = console::format_using(digit_field, *value);
    if (text.size() > static_cast<std::size_t>(width)) {
        // A number too wide for its cell: '%' and stars fill the cell.
        std::string overflow(static_cast<std::size_t>(width), '*');
        overflow.front() = '%';
        return overflow;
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

std::string compression_line(const std::vector<Stage>& stages, const Figures& figures) {
    std::size_t count = 0;
    std::optional<std::size_t> first;
    for (std::size_t k = 0; k < figures.stages.size() && k < stages.size(); ++k) {
        const std::optional<float>& headroom = figures.stages[k].levels.Headroom;
        if (headroom && *headroom < 0.0f) {
            ++count;
            if (!first) first = k;
        }
    }
    if (!first) return {};
    const std::string over = console::format_using("####.#", -*figures.stages[*first].levels.Headroom);
    std::string line = "Stage " + std::to_string(*first + 1);
    if (!stages[*first].name.empty()) line += " (" + stages[*first].name + ")";
    line += " is driven " + over.substr(std::min(over.find_first_not_of(' '), over.size())) + " dB past its OP1dB";
    if (count > 1) line += " (" + std::to_string(count - 1) + " more)";
    return line;
}

void draw_lineup_page(console::TextScreen& screen, const PageContents& page) {
    const std::vector<Stage>& stages = page.stages;
    const Figures& figures = page.figures;
    screen.clear_screen();
    console::draw_title_row(screen, title, static_cast<int>(console::screen_columns - title.size()) / 2 + 1);

    screen.set_color(text_attribute);
    draw_headings(screen, page);
    if (stages.empty()) put_at(screen, first_stage_row, name_column, "No stages yet: Ins adds one.");
    Marks marks;
    for (std::size_t i = 0; i < std::size(cascade_shares); ++i)
        marks.top_share[i] = best_of(stages, figures, *cascade_shares[i]->figure, false);
    marks.least_headroom = best_of(stages, figures, *level_headroom.figure, true);
    const Choice* choice = stage_chosen(page.choice, stages.size()) ? page.choice : nullptr;
    const std::size_t shown = std::min(stages.size(), figures.stages.size());
    for (std::size_t k = 0; k < shown; ++k) {
        const int row = first_stage_row + static_cast<int>(k);
        draw_inputs(screen, k, stages, figures, choice);
        if (page.view == View::Cascade) draw_cascade(screen, row, k, stages, figures, marks);
        if (page.view == View::Levels) draw_levels(screen, row, k, stages, figures, marks);
    }
    if (page.view == View::Diagram) draw_level_diagram(screen, stages, figures, page.settings);
    draw_settings(screen, page);
    draw_totals(screen, figures, page.B);

    std::string status(page.status);
    if (status.empty()) status = compression_line(stages, figures);
    if (!status.empty()) {
        screen.set_color(prompt_attribute);
        put_at(screen, status_row, 4, std::string_view(status).substr(0, console::screen_columns - 4));
    }

    // The key bar is written without a line end, which would scroll the
    // viewport with the page in it.
    console::draw_underline_row(screen);
    console::put_key_bar(screen, key_bar);
    screen.set_color(text_attribute);
}

std::optional<FigureCell> figure_cell(const LineupFigure& figure, View view, std::size_t k) {
    if (figure.reach == Reach::chain) {
        for (const Total& total : totals) {
            if (&total.figure == &figure)
                return FigureCell{totals_row + total.row, total.column, static_cast<int>(figure.label.size())};
        }
        return std::nullopt;
    }
    const int row = first_stage_row + static_cast<int>(k);
    std::vector<const Column*> shown = {&input_g, &input_nf, &input_op1db};
    if (view == View::Cascade) shown.insert(shown.end(), {&total_g, &total_nf, &total_ip3, &noise_share, &ip3_share, &p1db_share});
    if (view == View::Levels) shown.insert(shown.end(), {&level_pout, &level_noise, &level_im3, &level_headroom});
    for (const Column* column : shown) {
        if (column->figure == &figure) return FigureCell{row, column->start, column->width};
    }
    return std::nullopt;
}

void draw_loaded_lineup(console::TextScreen& screen, const LineupState& state, float B) {
    const Figures figures = lineup_figures(state.stages, state.settings, B);
    draw_lineup_page(screen, {state.stages, state.settings, figures, B, View::Cascade,
                              state.file_notice.empty() ? std::string_view(figures.failure) : state.file_notice,
                              nullptr});
}

}  // namespace noimd::lineup
