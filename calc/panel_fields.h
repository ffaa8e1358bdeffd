#pragma once
// The inputs of the three panels, each described once: the main screen draws
// them from these tables, the panels reprint and prompt from them. And what
// typing a value into one of them changes besides itself.
#include <array>
#include <cstddef>
#include <string_view>

#include <span>

#include "calc/panel_table.h"
#include "calc/saved_values.h"

namespace noimd::calc {

struct PanelField {
    std::string_view name;  // as the screen names the input: "Pi", "NF2"
    float SavedValues::*member;
    int row;
    int column;                      // where the numbered line starts
    std::string_view line_template;  // "1. Pi  =#####.# dBm", number first
    std::string_view prompt;         // on the panel's prompt row
    std::size_t prompt_clear;        // the blank run that clears the prompt row after it

    // Past the "1. " of the numbered line: the template and the column from
    // which panel 1 reprints its values.
    std::string_view unnumbered_template() const { return line_template.substr(number_width); }
    int unnumbered_column() const { return column + static_cast<int>(number_width); }

    static constexpr std::size_t number_width = 3;  // "1. "
};

// In screen order, top to bottom, as the panels number them. The prompts of
// panels 1 and 2 are cleared over 22 columns; panel 3's power readings have
// the longer prompts, whose blank run clears the rest of the row (columns 56
// to 80), the others columns 56 to 78.
inline constexpr std::array<PanelField, 4> imd_fields{{
    {"Pi", &SavedValues::Pi, 6, imd_panel.column, "1. Pi  =#####.# dBm", "Pi / dBm  :", 22},
    {"IM", &SavedValues::IM, 7, imd_panel.column, "2. IM  =#####.# dBc", "IM / dBc  :", 22},
    {"G", &SavedValues::G, 8, imd_panel.column, "3. G   =#####.# dB", "Gain / dB  :", 22},
    {"Pix", &SavedValues::Pix, 10, imd_panel.column, "4. Pix =#####.# dBm", "Pix / dBm :", 22},
}};
inline constexpr std::array<PanelField, 3> noise_fields{{
    {"B", &SavedValues::B, 6, noise_panel.column, "1. B   =####.### kHz", "B  / kHz  :", 22},
    {"NF", &SavedValues::NF, 7, noise_panel.column, "2. NF  =#####.## dB", "NF / dB  :", 22},
    {"T", &SavedValues::T, 8, noise_panel.column, "3. T   =######.# K ", "T / K  :", 22},
}};
inline constexpr std::array<PanelField, 5> yratio_fields{{
    {"Poff", &SavedValues::Poff, 6, yratio_panel.column, "1. Poff=####.##   ", "Poff / power unit:", 25},
    {"Pon", &SavedValues::Pon, 7, yratio_panel.column, "2. Pon =####.##   ", "Pon / power unit:", 25},
    {"ENR", &SavedValues::ENR, 8, yratio_panel.column, "3. ENR =####.## dB", "ENR / dB  :", 23},
    {"NF2", &SavedValues::NF2, 10, yratio_panel.column, "4. NF2 =####.## dB", "NF2 / dB  :", 23},
    {"G1", &SavedValues::G1, 11, yratio_panel.column, "5. G1  =####.## dB", "G1 / dB  :", 23},
}};

// Each panel's fields, in the order of the panel table.
inline constexpr std::array<std::span<const PanelField>, 3> fields_of_panels{imd_fields, noise_fields, yratio_fields};

// The field of `member` in the three tables, or nullptr for a result.
const PanelField* find_field(float SavedValues::*member);

// The input whose value follows from `input`'s: T for NF, NF for T, none
// for the others.
float SavedValues::*follow_up_of(float SavedValues::*input);

// What a failed follow-up (a conversion out of range: RunFailure) leaves.
enum class OnFailure {
    keep_input,      // the typed value stays stored, its follow-up as it was
    change_nothing,  // every value as it was
};

// Stores `value` in `input` as typed, with its follow-ups: the IM sign rule
// (a positive product level becomes negative), NF sets T, T sets NF. A
// failed conversion raises RunFailure and leaves what `on_failure` says.
void apply_input(SavedValues& values, float SavedValues::*input, float value,
                 OnFailure on_failure = OnFailure::keep_input);

// apply_input, after which the input is known (and its follow-up with it,
// once stored): a failure leaves the known-ness as the values are left.
void apply_typed_input(SavedValues& values, DerivedResults& derived, float SavedValues::*input, float value,
                       OnFailure on_failure = OnFailure::keep_input);

}  // namespace noimd::calc
