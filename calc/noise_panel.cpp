// Panel 2, noise floor: entries of B, NF and T (NF and T each converted into
// the other), the NF step, and the noise floor and voltage they give.
#include "calc/formulas/noise_floor.h"
#include "calc/formulas/noise_temperature.h"
#include "calc/formulas/two_tone.h"
#include "calc/panel_lines.h"
#include "console/program_palette.h"

namespace noimd::calc {

namespace {

constexpr int prompt_row = 12;
constexpr int column = 31;
constexpr std::size_t prompt_width = 22;  // columns 31 to 52

constexpr int b_row = 6;
constexpr int nf_row = 7;
constexpr int t_row = 8;
constexpr const char* b_template = "1. B   =####.### kHz";
constexpr const char* nf_template = "2. NF  =#####.## dB";
constexpr const char* t_template = "3. T   =######.# K ";

void show_nf(PanelContext& context) { show_value(context, nf_row, column, nf_template, context.values.NF); }
void show_t(PanelContext& context) { show_value(context, t_row, column, t_template, context.values.T); }

// Prompts in the prompt colour and stores the number in `value`; the panel
// colour is back when this returns.
void take_entry(PanelContext& context, const char* prompt, float& value) {
    value = prompt_at(context, prompt_row, column, prompt);
    context.console.screen().set_color(console::text_attribute);
}

void finish_entry(PanelContext& context) {
    clear_prompt(context, prompt_row, column, prompt_width);
    noise_recompute(context);
}

}  // namespace

void noise_enter_b(PanelContext& context) {
    take_entry(context, "B  / kHz  :", context.values.B);
    show_value(context, b_row, column, b_template, context.values.B);
    finish_entry(context);
}

void noise_enter_nf(PanelContext& context) {
    take_entry(context, "NF / dB  :", context.values.NF);
    show_nf(context);
    context.values.T = nf_to_t(context.values.NF);
    show_t(context);
    finish_entry(context);
}

void noise_enter_t(PanelContext& context) {
    take_entry(context, "T / K  :", context.values.T);
    show_t(context);
    context.values.NF = t_to_nf(context.values.T);
    show_nf(context);
    finish_entry(context);
}

// Sets no colour and leaves the prompt row alone.
void noise_step_nf(PanelContext& context, float delta) {
    step_value(context.values.NF, delta);
    show_nf(context);
    context.values.T = nf_to_t(context.values.NF);
    show_t(context);
    noise_recompute(context);
}

void noise_recompute(PanelContext& context) {
    SavedValues& v = context.values;
    noise_floor_compute(v.B, v.NF, {v.Pn, v.Urms});
    dynamic_range_compute(context);

    show_value(context, 14, column, "-> Pn  =#####.# dBm", v.Pn);
    show_value(context, 15, column, "-> Urms=###.### uV ", v.Urms);
    show_text(context, 16, column, "   (50 ohm)");
    dynamic_range_show(context);
}

}  // namespace noimd::calc
