// Panel 3, noise figure by the Y-factor method: entries of the two power
// readings (asked in turn until Pon is above Poff), of ENR, NF2 and G1, and
// the noise figures and temperatures of the whole setup and the first stage.
#include "calc/formulas/y_factor.h"
#include "calc/panel_lines.h"
#include "console/program_palette.h"

namespace noimd::calc {

namespace {

constexpr int column = 56;
constexpr int prompt_row = 13;

struct Entry {
    const char* prompt;
    float SavedValues::*value;
    int row;
    const char* line_template;
    std::size_t blank_run;
};

// The power readings' prompts are the longer ones: their blank run clears
// the rest of the row (columns 56 to 80), the others columns 56 to 78.
constexpr Entry poff_entry{"Poff / power unit:", &SavedValues::Poff, 6, "1. Poff=####.##   ", 25};
constexpr Entry pon_entry{"Pon / power unit:", &SavedValues::Pon, 7, "2. Pon =####.##   ", 25};
constexpr Entry enr_entry{"ENR / dB  :", &SavedValues::ENR, 8, "3. ENR =####.## dB", 23};
constexpr Entry nf2_entry{"NF2 / dB  :", &SavedValues::NF2, 10, "4. NF2 =####.## dB", 23};
constexpr Entry g1_entry{"G1 / dB  :", &SavedValues::G1, 11, "5. G1  =####.## dB", 23};

void take_entry(PanelContext& context, const Entry& entry) {
    float& value = context.values.*entry.value;
    value = prompt_at(context, prompt_row, column, entry.prompt);
    context.console.screen().set_color(console::text_attribute);
    show_value(context, entry.row, column, entry.line_template, value);
    clear_prompt(context, prompt_row, column, entry.blank_run);
}

// A measurement needs more power with the source on than off: until it has
// that, the other reading is asked for, in turn and without limit.
void enter_readings(PanelContext& context, const Entry* first) {
    const Entry* entry = first;
    for (;;) {
        take_entry(context, *entry);
        if (context.values.Pon > context.values.Poff) break;
        entry = entry == &poff_entry ? &pon_entry : &poff_entry;
    }
    yratio_recompute(context);
}

void enter_and_recompute(PanelContext& context, const Entry& entry) {
    take_entry(context, entry);
    yratio_recompute(context);
}

}  // namespace

void yratio_enter_poff(PanelContext& context) { enter_readings(context, &poff_entry); }
void yratio_enter_pon(PanelContext& context) { enter_readings(context, &pon_entry); }
void yratio_enter_enr(PanelContext& context) { enter_and_recompute(context, enr_entry); }
void yratio_enter_nf2(PanelContext& context) { enter_and_recompute(context, nf2_entry); }
void yratio_enter_g1(PanelContext& context) { enter_and_recompute(context, g1_entry); }

void yratio_recompute(PanelContext& context) {
    const SavedValues& v = context.values;
    DerivedResults& d = context.derived;
    y_factor_compute({v.Poff, v.Pon, v.ENR, v.NF2, v.G1}, {d.Y, d.NFtot, d.Ttot, d.F1, d.NF1, d.T1});

    show_text(context, 15, column, "For the whole setup:");
    show_value(context, 16, column, "-> NF  =####.## dB", d.NFtot);
    show_value(context, 17, column, "-> T   =#####.# K ", d.Ttot);
    show_text(context, 19, column, "For the 1. stage:");
    show_value(context, 20, column, "-> NF1 =####.## dB", d.NF1);
    show_value(context, 21, column, "-> T1  =#####.# K ", d.T1);
}

}  // namespace noimd::calc
