// Panel 1, two-tone IMD: entries of Pi, IM, G and Pix, the IM step, and the
// intercept points and product levels they give.
#include "calc/formulas/two_tone.h"
#include "calc/panel_lines.h"
#include "console/program_palette.h"

namespace noimd::calc {

namespace {

constexpr int prompt_row = 12;
constexpr int prompt_column = 6;
constexpr std::size_t prompt_width = 22;  // columns 6 to 27
// The main screen prints "1. " and so on at column 5; the values go after it.
constexpr int line_column = 8;
constexpr int result_column = 4;

struct Entry {
    const char* prompt;
    float SavedValues::*value;
    int row;
    const char* line_template;
};

constexpr Entry pi_entry{"Pi / dBm  :", &SavedValues::Pi, 6, "Pi  =#####.# dBm"};
constexpr Entry im_entry{"IM / dBc  :", &SavedValues::IM, 7, "IM  =#####.# dBc"};
constexpr Entry gain_entry{"Gain / dB  :", &SavedValues::G, 8, "G   =#####.# dB"};
constexpr Entry pix_entry{"Pix / dBm :", &SavedValues::Pix, 10, "Pix =#####.# dBm"};

// Products at or above -30 dBc are beyond what the two-tone law predicts.
constexpr float im_limit = -30.0f;

void enter(PanelContext& context, const Entry& entry) {
    float& value = context.values.*entry.value;
    value = prompt_at(context, prompt_row, prompt_column, entry.prompt);
    if (entry.value == &SavedValues::IM) im_sign_rule(value);
    context.console.screen().set_color(console::text_attribute);
    show_value(context, entry.row, line_column, entry.line_template, value);
    clear_prompt(context, prompt_row, prompt_column, prompt_width);
    imd_recompute(context);
}

}  // namespace

void imd_enter_pi(PanelContext& context) { enter(context, pi_entry); }
void imd_enter_im(PanelContext& context) { enter(context, im_entry); }
void imd_enter_gain(PanelContext& context) { enter(context, gain_entry); }
void imd_enter_pix(PanelContext& context) { enter(context, pix_entry); }

// Sets no colour: every key loop runs in the panel colour. No sign rule
// either, so Up steps can take IM above zero.
void imd_step_im(PanelContext& context, float delta) {
    step_value(context.values.IM, delta);
    show_value(context, im_entry.row, line_column, im_entry.line_template, context.values.IM);
    imd_recompute(context);
}

void imd_recompute(PanelContext& context) {
    SavedValues& v = context.values;
    DerivedResults& d = context.derived;
    two_tone_compute({v.Pi, v.IM, v.G, v.Pix}, {v.IP3i, v.IP3o, v.IMx, d.IMxLevel});

    show_value(context, 14, result_column, "-> IP3i =#####.# dBm", v.IP3i);
    show_value(context, 15, result_column, "-> IP3o =#####.# dBm", v.IP3o);
    if (v.IMx >= im_limit) {
        show_text(context, 17, result_column, "-> IMx  = ****** dBm");
        show_text(context, 18, result_column, "        ( ****** dBc)");
    } else {
        show_value(context, 17, result_column, "-> IMx  =#####.# dBm", d.IMxLevel);
        show_value(context, 18, result_column, "        (#####.# dBc)", v.IMx);
    }
    // After the lines above: a DR that cannot be stored leaves them drawn.
    dynamic_range_compute(context);
    dynamic_range_show(context);
}

}  // namespace noimd::calc
