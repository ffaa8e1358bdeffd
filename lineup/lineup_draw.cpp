// The lineup page's layout. Rows: 1 shade and title, 3 to 5 the table
// headings, 6 to 17 one stage a row, 18 the chain settings, 19 to 23 the
// chain's totals in three columns, 24 the prompt row, 27 the status row, 29
// the underline, 30 the key bar. Columns 1 to 43 hold the stage inputs
// (number, name, G, NF, IP3, OP1dB); columns 45 to 80 the view that "v"
// chooses: the running totals and shares, the levels at each stage output,
// or the level diagram.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "console/kept_texts.h"
#include "console/number_template.h"
#include "console/page_frame.h"
#include "lineup/lineup_columns.h"
#include "lineup/lineup_figure_table.h"
#include "lineup/lineup_keys.h"
#include "lineup/lineup_layout.h"
#include "lineup/lineup_page.h"

namespace noimd::lineup {

namespace {

constexpr std::string_view title = " RX Lineup: Cascaded Gain, NF and IP3 ";
// Without a line end: the cells of the right half reach column 80.
using console::put_at;

// The page's texts, made again at every drawing after a change: most cells
// keep their values, and a drawing makes each of theirs once. Made at the
// first drawing, so that a run that never opens the page pays nothing.
// The text stays as it is until the next one is asked for.
console::KeptTexts& kept_texts() {
    thread_local console::KeptTexts kept;
    return kept;
}

std::string_view kept_text(std::string_view number_template, float value) {
    return kept_texts().text(number_template, value);
}

using console::put_right_aligned;

// What a cell of `width` shows of a value, to be right-aligned in it: the
// value through the digit field, or when that is too wide for the cell '%'
// and asterisks filling it; nothing for no value. It stays as kept_text's.
std::string_view cell_number(std::string_view digit_field, const std::optional<float>& value, int width) {
    if (!value) return {};
    const std::string_view text = kept_text(digit_field, *value);
    if (text.size() <= static_cast<std::size_t>(width)) return text;
    static constexpr std::array<char, console::screen_columns> overflow = [] {
        std::array<char, console::screen_columns> stars{};
        stars.fill('*');
        stars.front() = '%';
        return stars;
    }();
    return {overflow.data(), std::min(static_cast<std::size_t>(width), overflow.size())};
}

void put_cell(console::TextScreen& screen, int row, int column, int width, std::string_view digit_field,
              const std::optional<float>& value) {
    put_right_aligned(screen, row, column, width, cell_number(digit_field, value, width));
}

void put_cell(console::TextScreen& screen, int row, const Column& column, const std::optional<float>& value) {
    put_cell(screen, row, column.start, column.width, column.number_template, value);
}

// A view column's cell for a stage: the value as put_cell puts it, with
// extrapolated_mark in the blank just before the number where the column
// marks extrapolated levels and the stage's are.
void put_view_cell(console::TextScreen& screen, int row, const Column& column, const std::optional<float>& value,
                   bool extrapolated) {
    std::string_view number = cell_number(column.number_template, value, column.width);
    if (!column.marks_extrapolated || !extrapolated) {
        put_right_aligned(screen, row, column.start, column.width, number);
        return;
    }
    // The number's own leading blanks are the cell's.
    number.remove_prefix(std::min(number.find_first_not_of(' '), number.size()));
    const auto width = static_cast<std::size_t>(column.width);
    if (number.empty() || number.size() >= width) {
        put_right_aligned(screen, row, column.start, column.width, number);
        return;
    }
    put_right_aligned(screen, row, column.start, static_cast<int>(width - number.size()), {&extrapolated_mark, 1});
    screen.put_text(number);
}

// A chain figure's labelled template with its value, or as total_text
// leaves it without one (seldom: a figure that could not be worked out).
void put_total(console::TextScreen& screen, int row, int column, std::string_view number_template,
               const std::optional<float>& value) {
    if (value)
        put_at(screen, row, column, kept_text(number_template, *value));
    else
        put_at(screen, row, column, total_text(number_template, std::nullopt));
}

void put_mark(console::TextScreen& screen, int row, int column, char mark) {
    if (mark != '\0') put_at(screen, row, column, {&mark, 1});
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

bool stage_chosen(const Choice* choice, std::size_t stages) { return choice && choice->stage < stages; }

void draw_heading(console::TextScreen& screen, const Column& column, bool chosen) {
    if (chosen) screen.set_color(choice_attribute);
    put_right_aligned(screen, 4, column.start, column.width, column.heading);
    screen.set_color(text_attribute);
    put_right_aligned(screen, 5, column.start, column.width, column.unit);
}

void draw_captions(console::TextScreen& screen, std::span<const Caption> captions, const ChainSettings& settings) {
    for (const Caption& caption : captions) {
        put_at(screen, 3, caption.column, caption.without_pin.empty() || settings.Pin ? caption.text : caption.without_pin);
    }
}

void draw_input_headings(console::TextScreen& screen, const Choice* choice, View view) {
    for (const InputColumn& input : input_columns) {
        if (!shown_in(input, view)) continue;
        const bool chosen = choice && choice->field == input.field;
        if (!input.text) {
            draw_heading(screen, input.column, chosen);
            continue;
        }
        // A text cell: its heading left-aligned, no unit.
        if (chosen) screen.set_color(choice_attribute);
        put_at(screen, 4, input.column.start, input.column.heading);
        screen.set_color(text_attribute);
    }
}

void draw_headings(console::TextScreen& screen, const PageContents& page, const ViewLayout& view) {
    const Choice* choice = stage_chosen(page.choice, page.stages.size()) ? page.choice : nullptr;
    draw_captions(screen, input_captions, page.settings);
    put_at(screen, 4, 2, "#");
    draw_input_headings(screen, choice, page.view);
    draw_captions(screen, view.captions, page.settings);
    for (const Column& column : view.columns) draw_heading(screen, column, false);
}

// Where the highlights go: for each column of the view, the stage it
// highlights.
using Marks = std::vector<std::optional<std::size_t>>;

Marks marks_of(const ViewLayout& view, const std::vector<Stage>& stages, const Figures& figures) {
    Marks marks;
    for (const Column& column : view.columns) {
        marks.push_back(column.highlight == Highlight::none
                            ? std::nullopt
                            : best_of(stages, figures, *column.figure, column.highlight == Highlight::least));
    }
    return marks;
}

void put_figure(console::TextScreen& screen, int row, const Column& column, const std::vector<Stage>& stages,
                const Figures& figures, std::size_t k) {
    put_cell(screen, row, column, figure_value(*column.figure, stages, figures, k));
}

void draw_inputs(console::TextScreen& screen, std::size_t k, const std::vector<Stage>& stages, const Figures& figures,
                 const Choice* choice, View view) {
    const Stage& stage = stages[k];
    const StageFigures& own = figures.stages[k];
    const int row = first_stage_row + static_cast<int>(k);
    const bool chosen_row = choice && choice->stage == k;
    std::array<char, 24> number{};
    const char* end = std::to_chars(number.data(), number.data() + number.size(), k + 1).ptr;
    put_right_aligned(screen, row, 1, 2, {number.data(), static_cast<std::size_t>(end - number.data())});
    screen.put_text(chosen_row ? ">" : " ");

    for (const InputColumn& input : input_columns) {
        if (!shown_in(input, view)) continue;
        const Column& column = input.column;
        if (chosen_row && choice->field == input.field) screen.set_color(choice_attribute);
        if (const AdcCell* adc = stage.adc ? adc_cell(input.field) : nullptr) {
            put_cell(screen, row, adc->start, adc->width, adc->figure.number_template,
                     figure_value(adc->figure, stages, figures, k));
            screen.set_color(text_attribute);
            put_mark(screen, row, adc->start + adc->width, adc->mark(stage));
            continue;
        }
        if (input.text) {
            console::put_left_aligned(screen, row, column.start, column.width, input.text(stage));
        } else if (column.figure) {
            put_figure(screen, row, column, stages, figures, k);
        } else {
            put_cell(screen, row, column, input.as_entered(stage));
        }
        screen.set_color(text_attribute);
        if (input.mark) put_mark(screen, row, column.start + column.width, input.mark(stage, own));
    }
}

// A stage's row of the view's columns: a highlighted cell in the highlight
// attribute, a value below 0 of a "least" column (a stage driven past its
// OP1dB) in the prompt attribute.
void draw_view_row(console::TextScreen& screen, int row, std::size_t k, const ViewLayout& view,
                   const std::vector<Stage>& stages, const Figures& figures, const Marks& marks) {
    for (std::size_t i = 0; i < view.columns.size(); ++i) {
        const Column& column = view.columns[i];
        const std::optional<float> value = figure_value(*column.figure, stages, figures, k);
        if (column.highlight == Highlight::least && value && *value < 0.0f) screen.set_color(prompt_attribute);
        else if (marks[i] == k) screen.set_color(highlight_attribute);
        else screen.set_color(text_attribute);
        put_view_cell(screen, row, column, value, figures.stages[k].extrapolated);
    }
    screen.set_color(text_attribute);
}

// One setting: its label, and its value in use (the default for SNR and
// Tphys when not set) or the IM sum's word, the chosen one's label and number
// in the choice attribute: the label shows the choice when the number is
// empty.
void draw_setting(console::TextScreen& screen, const SettingCell& cell, const ChainSettings& settings, bool chosen) {
    const int after = cell.column + static_cast<int>(cell.label.size());
    if (chosen) screen.set_color(choice_attribute);
    put_at(screen, cell.row, cell.column, cell.label);
    if (cell.word) {
        put_at(screen, cell.row, after, cell.word(settings));
        screen.set_color(text_attribute);
        return;
    }
    put_cell(screen, settings_row, after, 7, cell.figure->label, cell.in_use(settings));
    screen.set_color(text_attribute);
    put_at(screen, settings_row, after + 8, cell.figure->unit);
}

void draw_settings(console::TextScreen& screen, const PageContents& page) {
    const bool chosen_row = page.choice && page.choice->stage >= page.stages.size();
    put_at(screen, settings_row, 1, chosen_row ? "  >Settings" : "   Settings");
    for (const SettingCell& cell : setting_cells) {
        draw_setting(screen, cell, page.settings, chosen_row && page.choice->setting == cell.setting);
    }
}

// The view's own totals on the row of the totals' caption.
void draw_view_totals(console::TextScreen& screen, const ViewLayout& view, const std::vector<Stage>& stages,
                      const Figures& figures) {
    for (const ViewTotal& total : view.view_totals) {
        if (total.figure.reach == Reach::chain) {
            put_total(screen, totals_row - 1, total.column, total.figure.label, figure_value(total.figure, stages, figures));
            continue;
        }
        if (stages.empty() || !stages.back().adc) continue;
        const int digits = total.column + static_cast<int>(total.label.size());
        const int width = static_cast<int>(total.figure.number_template.size());
        put_at(screen, totals_row - 1, total.column, total.label);
        put_cell(screen, totals_row - 1, digits, width, total.figure.number_template,
                 figure_value(total.figure, stages, figures, stages.size() - 1));
        put_at(screen, totals_row - 1, digits + width + 1, total.unit);
    }
}

// The totals: each label and unit always, the number only when it was computed.
void draw_totals(console::TextScreen& screen, const Figures& figures, float B) {
    put_at(screen, totals_row - 1, 4, "Chain");
    for (const Total& total : totals) {
        const std::optional<float> value =
            &total.figure == &chain_figure("B") ? B : figure_value(total.figure, {}, figures);
        put_total(screen, totals_row + total.row, total.column, total.figure.label, value);
    }
}

}  // namespace

std::string cell_text(std::string_view digit_field, const std::optional<float>& value, int width) {
    const std::string_view number = cell_number(digit_field, value, width);
    std::string text(std::max(static_cast<std::size_t>(width), number.size()), ' ');
    std::copy(number.begin(), number.end(), text.end() - static_cast<std::ptrdiff_t>(number.size()));
    return text;
}

std::string total_text(std::string_view number_template, const std::optional<float>& value) {
    if (value) return std::string(kept_text(number_template, *value));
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
    const std::string by = over.substr(std::min(over.find_first_not_of(' '), over.size()));
    line += stages[*first].adc ? " clips: its two tones' peak is " + by + " dB past its full scale"
                               : " is driven " + by + " dB past its OP1dB";
    if (count > 1) line += " (" + std::to_string(count - 1) + " more)";
    return line;
}

void draw_lineup_page(console::TextScreen& screen, const PageContents& page) {
    kept_texts().start_drawing();
    const std::vector<Stage>& stages = page.stages;
    const Figures& figures = page.figures;
    screen.clear_screen();
    console::draw_title_row(screen, title, static_cast<int>(console::screen_columns - title.size()) / 2 + 1);

    screen.set_color(text_attribute);
    const ViewLayout& view = view_layout(page.view);
    draw_headings(screen, page, view);
    if (stages.empty()) put_at(screen, first_stage_row, name_column, "No stages yet: Ins adds one.");
    const Marks marks = marks_of(view, stages, figures);
    const Choice* choice = stage_chosen(page.choice, stages.size()) ? page.choice : nullptr;
    const std::size_t shown = std::min(stages.size(), figures.stages.size());
    for (std::size_t k = 0; k < shown; ++k) {
        const int row = first_stage_row + static_cast<int>(k);
        draw_inputs(screen, k, stages, figures, choice, page.view);
        draw_view_row(screen, row, k, view, stages, figures, marks);
    }
    if (view.draw) view.draw(screen, stages, figures, page.settings);
    draw_settings(screen, page);
    draw_totals(screen, figures, page.B);
    draw_view_totals(screen, view, stages, figures);

    std::string status(page.status);
    if (status.empty()) status = compression_line(stages, figures);
    if (!status.empty()) {
        screen.set_color(prompt_attribute);
        put_at(screen, status_row, 4, std::string_view(status).substr(0, console::screen_columns - 4));
    }

    // The key bar is written without a line end, which would scroll the
    // viewport with the page in it.
    console::draw_underline_row(screen);
    static const std::string key_bar = key_bar_text();
    console::put_key_bar(screen, key_bar);
    screen.set_color(text_attribute);
}

void draw_lineup_choice(console::TextScreen& screen, const PageContents& page) {
    screen.set_color(text_attribute);
    const Choice* choice = stage_chosen(page.choice, page.stages.size()) ? page.choice : nullptr;
    if (choice) {
        draw_input_headings(screen, choice, page.view);
        if (choice->stage < page.figures.stages.size())
            draw_inputs(screen, choice->stage, page.stages, page.figures, choice, page.view);
    }
    draw_settings(screen, page);
    screen.set_color(text_attribute);
}

std::optional<FigureCell> figure_cell(const LineupFigure& figure, View view, std::size_t k, bool adc_row) {
    const ViewLayout& layout = view_layout(view);
    if (figure.reach == Reach::chain) {
        for (const Total& total : totals) {
            if (&total.figure == &figure)
                return FigureCell{totals_row + total.row, total.column, static_cast<int>(figure.label.size())};
        }
        for (const ViewTotal& total : layout.view_totals) {
            if (&total.figure == &figure)
                return FigureCell{totals_row - 1, total.column, static_cast<int>(figure.label.size())};
        }
        return std::nullopt;
    }
    if (adc_row) {
        for (const ViewTotal& total : layout.view_totals) {
            if (&total.figure == &figure)
                return FigureCell{totals_row - 1, total.column + static_cast<int>(total.label.size()),
                                  static_cast<int>(figure.number_template.size())};
        }
    }
    const int row = first_stage_row + static_cast<int>(k);
    for (const InputColumn& input : input_columns) {
        if (!shown_in(input, view)) continue;
        const AdcCell* adc = adc_row ? adc_cell(input.field) : nullptr;
        if (adc && &adc->figure == &figure) return FigureCell{row, adc->start, adc->width};
        if (!adc && input.column.figure == &figure) return FigureCell{row, input.column.start, input.column.width};
    }
    for (const Column& column : layout.columns) {
        if (column.figure == &figure) return FigureCell{row, column.start, column.width, column.marks_extrapolated};
    }
    return std::nullopt;
}

void draw_loaded_lineup(console::TextScreen& screen, const LineupState& state, float B, View view) {
    const Figures figures = lineup_figures(state.stages, state.settings, B, Reasons::left_out);
    draw_lineup_page(screen, {state.stages, state.settings, figures, B, view,
                              state.file_notice.empty() ? std::string_view(figures.failure) : state.file_notice,
                              nullptr});
}

}  // namespace noimd::lineup
