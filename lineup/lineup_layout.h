#pragma once
// Rows, attributes and cell texts of the lineup page, shared by its drawing
// and its key loop.
#include <optional>
#include <string>
#include <string_view>

#include "console/program_palette.h"

namespace noimd::lineup {

inline constexpr int first_stage_row = 6;  // stages 1 to 12 on rows 6 to 17
inline constexpr int settings_row = 18;    // the chain settings Pin, SNR, Tphys, Tsrc
inline constexpr int totals_row = 20;      // rows 20 to 23
inline constexpr int prompt_row = 24;
// An entry's echo and its "Redo from start" lines stay on the rows from the
// prompt row to this one, off the status row below.
inline constexpr int entry_bottom_row = 26;
inline constexpr int status_row = 27;
inline constexpr int prompt_column = 4;
inline constexpr int name_column = 4;
// The right half, whose view the "v" key changes.
inline constexpr int view_column = 45;

using console::prompt_attribute;  // prompts, the status row, a stage past its OP1dB
using console::text_attribute;
using console::lines_attribute;                                       // the diagram's grid
inline constexpr int choice_attribute = console::title_attribute;     // the chosen field
inline constexpr int highlight_attribute = console::lines_attribute;  // the largest share of each kind, the smallest headroom

// The marks beside an input cell: an NF derived from the loss and Tphys, an
// IP3 entered as OIP3.
inline constexpr char derived_mark = 'p';
inline constexpr char oip3_mark = 'o';  // and an IP2 entered as OIP2
// On an ADC's row: its full scale, its NF from its full scale and noise, its
// NSD worked out from its ADCSNR and rate.
inline constexpr char full_scale_mark = 'F';
inline constexpr char adc_nf_mark = 'a';
inline constexpr char adc_snr_mark = 's';
// Just before a level extrapolated past compression: the stage or one
// before it is driven past its OP1dB.
inline constexpr char extrapolated_mark = '~';

// A value through a bare digit field, right-aligned in a cell of `width`;
// blanks for no value; "%" and asterisks when even the "%" form is too wide.
std::string cell_text(std::string_view digit_field, const std::optional<float>& value, int width);
// A labelled template with its value, or with blanks in the digit field.
std::string total_text(std::string_view number_template, const std::optional<float>& value);

}  // namespace noimd::lineup
