#pragma once
// The lineup page's layout as tables: the stage inputs' columns, the chain
// settings' cells, the chain's totals, and for each view of the right half
// its columns and captions. A column that shows a figure takes its heading,
// unit and digit field from the figure's row. A new column is one row of its
// view's table; a new view is its table and one row of `views`.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/text_screen.h"
#include "lineup/lineup.h"
#include "lineup/lineup_diagram.h"
#include "lineup/lineup_figure_table.h"
#include "lineup/lineup_layout.h"

namespace noimd::lineup {

// The fields of a stage row (IIP3 is the IP3 field: Enter gives an IIP3, "o"
// an OIP3; IIP2 the IP2 field in the same way), and of the chain settings
// row below the stages.
enum class Field { Name, G, NF, IIP3, OP1dB, IIP2 };
enum class Setting { Pin, SNR, Tphys, Tsrc, IMsum };
// What the right half of the page shows; "v" goes round them in the order
// of `views`.
enum class View { Cascade, Levels, Diagram, SecondOrder };

// Which stage's cell of a column stands out.
enum class Highlight {
    none,
    largest,  // the stage with the largest value
    least,    // the stage with the smallest value; any below 0 in the prompt attribute
};

// A cell of the table: where it stands, and its heading, unit and digit
// field. Each cell is wider than its digit field, so the "%" form of a value
// one digit too wide still fits; a wider one shows as "%" and asterisks,
// never running into the next cell.
struct Column {
    constexpr Column(int start_, int width_, std::string_view number_template_, std::string_view heading_,
                     std::string_view unit_)
        : start(start_), width(width_), number_template(number_template_), heading(heading_), unit(unit_) {}
    constexpr Column(int start_, int width_, const LineupFigure& figure_, Highlight highlight_ = Highlight::none,
                     bool marks_extrapolated_ = false)
        : start(start_), width(width_), number_template(figure_.number_template), heading(figure_.label),
          unit(figure_.unit), figure(&figure_), highlight(highlight_), marks_extrapolated(marks_extrapolated_) {}
    int start;
    int width;
    std::string_view number_template;  // the digit field alone
    std::string_view heading;          // on row 4, right-aligned
    std::string_view unit;             // on row 5, right-aligned
    const LineupFigure* figure = nullptr;  // none for a cell that shows no figure of the table
    Highlight highlight = Highlight::none;
    // A level that is extrapolated past compression (StageFigures::
    // extrapolated) has extrapolated_mark just before its number.
    bool marks_extrapolated = false;
};

// A text on row 3 above some columns.
struct Caption {
    int column;
    std::string_view text;
    std::string_view without_pin{};  // in its place while Pin is not set; empty: the same text
};

// The stage inputs, in the order Left and Right go through them. The name
// is text; the others are numbers, each with its mark in the column after
// its cell. An input of one view only (the IP2, in the second-order view's
// first column) is shown and chosen in that view alone.
struct InputColumn {
    Field field;
    Column column;
    // The name cell's text (left-aligned, its heading too); none for a number.
    std::string_view (*text)(const Stage&) = nullptr;
    // What a cell without a figure shows: the IP3 as it was entered, IIP3 or OIP3.
    std::optional<float> (*as_entered)(const Stage&) = nullptr;
    // The mark after the cell, or 0 for none.
    char (*mark)(const Stage&, const StageFigures&) = nullptr;
    std::optional<View> only_in{};  // none: in every view
};
inline constexpr InputColumn input_columns[] = {
    {Field::Name, {name_column, static_cast<int>(name_limit), {}, "Name", {}},
     [](const Stage& s) { return std::string_view(s.name); }},
    {Field::G, {14, 8, stage_figure("G")}},
    // The NF in use: derived for a passive stage and for an ADC.
    {Field::NF, {22, 8, stage_figure("NF")}, nullptr, nullptr,
     [](const Stage& s, const StageFigures& f) {
         if (!f.stage_NF) return '\0';
         return s.adc ? adc_nf_mark : f.passive ? derived_mark : '\0';
     }},
    {Field::IIP3, {31, 6, "###.#", "IP3", "dBm"}, nullptr,
     [](const Stage& s) { return s.OIP3 ? s.OIP3 : s.IIP3; },
     [](const Stage& s, const StageFigures&) { return s.OIP3 ? oip3_mark : '\0'; }},
    {Field::OP1dB, {38, 6, stage_figure("OP1dB")}},
    {Field::IIP2, {45, 6, "###.#", "IP2", "dBm"}, nullptr,
     [](const Stage& s) { return s.OIP2 ? s.OIP2 : s.IIP2; },
     [](const Stage& s, const StageFigures&) { return s.OIP2 ? oip3_mark : '\0'; }, View::SecondOrder},
};
inline constexpr Caption input_captions[] = {{18, "Stage inputs"}};

// An ADC's row: its inputs in the cells of the fields it has no use for (its
// G is 0 dB, it has no OP1dB), each with its mark after it: the full scale
// in the G field's place, the noise in use (its NSD, marked when worked out
// from its ADCSNR and rate) in the OP1dB field's place.
struct AdcCell {
    Field field;
    int start;
    int width;
    const LineupFigure& figure;
    char (*mark)(const Stage&);
};
inline constexpr AdcCell adc_cells[] = {
    {Field::G, 14, 7, stage_figure("FS"), [](const Stage&) { return full_scale_mark; }},
    {Field::OP1dB, 38, 6, stage_figure("NSD"),
     [](const Stage& s) { return s.adc && !s.adc->NSD ? adc_snr_mark : '\0'; }},
};
// The ADC cell of a field; none for a field an ADC uses as any stage does.
const AdcCell* adc_cell(Field field);

// The chain settings row: each label, and its value in use (the default for
// SNR and Tphys when not set) through the setting's digit field; the IM sum
// as its word (Enter turns it to the other one).
struct SettingCell {
    Setting setting;
    int column;
    std::string_view label;
    const LineupFigure* figure;                   // none for the IM sum
    std::optional<float> ChainSettings::*member;  // as given; none for the IM sum
    std::optional<float> (*in_use)(const ChainSettings&);
    const char* (*word)(const ChainSettings&) = nullptr;  // the IM sum's word in use
    int row = settings_row;
};
inline constexpr SettingCell setting_cells[] = {
    {Setting::Pin, 14, "Pin =", &chain_figure("Pin"), &ChainSettings::Pin, [](const ChainSettings& s) { return s.Pin; }},
    {Setting::SNR, 32, "SNR =", &chain_figure("SNR"), &ChainSettings::SNR,
     [](const ChainSettings& s) -> std::optional<float> { return s.snr(); }},
    {Setting::Tphys, 48, "Tphys =", &chain_figure("Tphys"), &ChainSettings::Tphys,
     [](const ChainSettings& s) -> std::optional<float> { return s.tphys(); }},
    {Setting::Tsrc, 65, "Tsrc =", &chain_figure("Tsrc"), &ChainSettings::Tsrc,
     [](const ChainSettings& s) -> std::optional<float> { return s.tsrc(); }},
    // The settings row is full: the IM sum stands below it, beside the
    // totals' caption, and is chosen with the settings.
    {Setting::IMsum, 12, "IM ", nullptr, nullptr, nullptr,
     [](const ChainSettings& s) { return im_sum_name(s.im_sum()); }, settings_row + 1},
};

// The chain's totals in three columns, each a chain figure's labelled template.
struct Total {
    int row;  // from totals_row
    int column;
    const LineupFigure& figure;
};
inline constexpr Total totals[] = {
    {0, 4, chain_figure("G")},     {1, 4, chain_figure("NF")},     {2, 4, chain_figure("T")},
    {3, 4, chain_figure("Tsys")},
    {0, 30, chain_figure("IIP3")}, {1, 30, chain_figure("OIP3")},  {2, 30, chain_figure("IP1dB")},
    {3, 30, chain_figure("OP1dB")}, {0, 56, chain_figure("B")},    {1, 56, chain_figure("Pn")},
    {2, 56, chain_figure("DR")},   {3, 56, chain_figure("Sensitivity")},
};

// The cascade view: running totals at each stage output, then the shares
// (the largest of each kind highlighted).
inline constexpr Column cascade_columns[] = {
    {45, 6, stage_figure("Grun")},
    {51, 6, stage_figure("NFrun")},
    {57, 6, stage_figure("IIP3run")},
    {63, 6, stage_figure("NFshare"), Highlight::largest},
    {69, 6, stage_figure("IP3share"), Highlight::largest},
    {75, 6, stage_figure("P1dBshare"), Highlight::largest},
};
inline constexpr Caption cascade_captions[] = {{46, "At the stage output"}, {69, "Shares"}};

// The levels view: at each stage output, one tone, the noise in B, the
// third-order product, the SNR and the headroom to the stage's OP1dB (an
// ADC's to clipping).
inline constexpr Column level_columns[] = {
    {45, 7, stage_figure("Pout"), Highlight::none, true},
    {52, 7, stage_figure("Noise")},
    {59, 7, stage_figure("IM3"), Highlight::none, true},
    {66, 6, stage_figure("SNRout")},
    {72, 9, stage_figure("Headroom"), Highlight::least, true},
};
// Figures a view shows below the stages, on the row of the totals' caption,
// where the totals have no room: a chain figure through its labelled
// template, or a figure of the last stage shown only when that is an ADC,
// with its label and unit around its digit field.
struct ViewTotal {
    int column;
    const LineupFigure& figure;
    std::string_view label{};  // before a stage figure's digit field
    std::string_view unit{};   // after it
};
// The chain's noise density, and an ADC's level of one tone against its full scale.
inline constexpr ViewTotal level_totals[] = {
    {45, chain_figure("N0")},
    {65, stage_figure("dBFS"), "ADC =", "dBFS"},
};
inline constexpr Caption level_captions[] = {
    {view_column + 1, "Levels at the stage output", "Levels: Pin gives all but the noise"}};

// The second-order view: the stage's IP2 as entered (an input, see
// input_columns), then at its output the running IIP2, its share of the
// chain's second-order sum (the largest highlighted) and the IM2 level; the
// chain's IIP2, OIP2 and DR2 on the row of the totals' caption, as the
// totals have no room for them.
inline constexpr Column second_order_columns[] = {
    {52, 7, stage_figure("IIP2run")},
    {59, 6, stage_figure("IP2share"), Highlight::largest},
    {65, 9, stage_figure("IM2"), Highlight::none, true},
};
inline constexpr Caption second_order_captions[] = {
    {view_column, "Entered At the stage output", "Entered At the output; Pin: IM2"}};
inline constexpr ViewTotal second_order_totals[] = {
    {28, chain_figure("IIP2")}, {46, chain_figure("OIP2")}, {64, chain_figure("DR2")}};

// A view of the right half: columns of figures, one a stage row, or a
// drawing of its own over the rows 3 on (with its own legend and scale).
struct ViewLayout {
    View view;
    std::string_view name;       // as --view names it
    std::string_view help_name;  // as the help page names it
    std::span<const Column> columns;
    std::span<const Caption> captions;
    void (*draw)(console::TextScreen&, const std::vector<Stage>&, const Figures&, const ChainSettings&) = nullptr;
    std::span<const ViewTotal> view_totals = {};
};
inline constexpr ViewLayout views[] = {
    {View::Cascade, "cascade", "cascade", cascade_columns, cascade_captions},
    {View::Levels, "levels", "levels", level_columns, level_captions, nullptr, level_totals},
    {View::Diagram, "diagram", "diagram", {}, {}, draw_level_diagram},
    {View::SecondOrder, "second", "IP2", second_order_columns, second_order_captions, nullptr,
     second_order_totals},
};

const ViewLayout& view_layout(View view);
// The view after this one, the first after the last.
View next_view(View view);

const InputColumn& input_column(Field field);
// The input is shown (and chosen by Left and Right) in this view.
constexpr bool shown_in(const InputColumn& input, View view) { return !input.only_in || *input.only_in == view; }

const SettingCell& setting_cell(Setting setting);

}  // namespace noimd::lineup
