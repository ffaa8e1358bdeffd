// Panel 1, two-tone IMD: entries of Pi, IM, G and Pix, the IM step, and the
// intercept points and product levels they give.
#include "calc/formulas/two_tone.h"
#include "calc/panel_lines.h"

namespace noimd::calc {

namespace {

constexpr int result_column = 4;

const PanelField& pi_field = imd_fields[0];
const PanelField& im_field = imd_fields[1];
const PanelField& gain_field = imd_fields[2];
const PanelField& pix_field = imd_fields[3];

// Products at or above -30 dBc are beyond what the two-tone law predicts.
constexpr float im_limit = -30.0f;

// The values are reprinted past the "1. " and so on of the main screen.
void store_and_show(PanelContext& context, const PanelField& field, float value) {
    apply_typed_input(context.values, context.derived, field.member, value);
    show_unnumbered_field(context, field);
}

void enter(PanelContext& context, const PanelField& field) { enter_input(context, imd_panel, field, store_and_show); }

}  // namespace

void imd_enter_pi(PanelContext& context) { enter(context, pi_field); }
void imd_enter_im(PanelContext& context) { enter(context, im_field); }
void imd_enter_gain(PanelContext& context) { enter(context, gain_field); }
void imd_enter_pix(PanelContext& context) { enter(context, pix_field); }

// Sets no colour: every key loop runs in the panel colour. No sign rule
// either, so Up steps can take IM above zero.
void imd_step_im(PanelContext& context, float delta) {
    step_value(context.values.IM, delta);
    note_typed(context.derived, &SavedValues::IM);
    show_unnumbered_field(context, im_field);
    imd_recompute(context);
}

void imd_recompute(PanelContext& context) {
    SavedValues& v = context.values;
    DerivedResults& d = context.derived;
    // IP3i is known once stored from known Pi and IM, even when a later
    // result fails; one from a stand-in zero is not.
    v.IP3i = input_intercept_of(v.Pi, v.IM);
    d.IP3i_known = !d.stand_in(&SavedValues::Pi) && !d.stand_in(&SavedValues::IM);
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
