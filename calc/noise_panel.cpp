// Panel 2, noise floor: entries of B, NF and T (NF and T each converted into
// the other), the NF step, and the noise floor and voltage they give.
#include "calc/formulas/noise_floor.h"
#include "calc/formulas/two_tone.h"
#include "calc/panel_lines.h"
#include "failure/run_failure.h"

namespace noimd::calc {

namespace {

constexpr int column = noise_panel.column;  // of the results

const PanelField& b_field = noise_fields[0];
const PanelField& nf_field = noise_fields[1];
const PanelField& t_field = noise_fields[2];

// Stores `value` with its follow-up and reprints both. The value is stored
// and shown first, so a conversion that fails (RunFailure) leaves it changed
// on the panel and its follow-up as it was.
void store_and_show(PanelContext& context, const PanelField& field, float value) {
    try {
        apply_typed_input(context.values, context.derived, field.member, value);
    } catch (const RunFailure&) {
        show_field(context, field);
        throw;
    }
    show_field(context, field);
    if (const PanelField* follow_up = find_field(follow_up_of(field.member))) show_field(context, *follow_up);
}

void enter(PanelContext& context, const PanelField& field) { enter_input(context, noise_panel, field, store_and_show); }

}  // namespace

void noise_enter_b(PanelContext& context) { enter(context, b_field); }
void noise_enter_nf(PanelContext& context) { enter(context, nf_field); }
void noise_enter_t(PanelContext& context) { enter(context, t_field); }

// Sets no colour and leaves the prompt row alone.
void noise_step_nf(PanelContext& context, float delta) {
    float NF = context.values.NF;
    step_value(NF, delta);
    store_and_show(context, nf_field, NF);
    noise_recompute(context);
}

void noise_recompute(PanelContext& context) {
    SavedValues& v = context.values;
    DerivedResults& d = context.derived;
    // Pn is known once stored from known B and NF, even when Urms fails;
    // one from a stand-in zero is not.
    v.Pn = noise_floor_of(v.B, v.NF);
    d.Pn_known = !d.stand_in(&SavedValues::B) && !d.stand_in(&SavedValues::NF);
    noise_floor_compute(v.B, v.NF, {v.Pn, v.Urms});
    dynamic_range_compute(context);

    show_value(context, 14, column, "-> Pn  =#####.# dBm", v.Pn);
    show_value(context, 15, column, "-> Urms=###.### uV ", v.Urms);
    show_text(context, 16, column, "   (50 ohm)");
    dynamic_range_show(context);
}

}  // namespace noimd::calc
