// Panel 3, noise figure by the Y-factor method: entries of the two power
// readings (asked in turn until Pon is above Poff), of ENR, NF2 and G1, and
// the noise figures and temperatures of the whole setup and the first stage.
#include "calc/formulas/y_factor.h"
#include "calc/panel_lines.h"

namespace noimd::calc {

namespace {

constexpr int column = yratio_panel.column;  // of the results

const PanelField& poff_field = yratio_fields[0];
const PanelField& pon_field = yratio_fields[1];
const PanelField& enr_field = yratio_fields[2];
const PanelField& nf2_field = yratio_fields[3];
const PanelField& g1_field = yratio_fields[4];

// A measurement needs more power with the source on than off: until it has
// that, the other reading is asked for, in turn and without limit.
void enter_readings(PanelContext& context, const PanelField* first) {
    const PanelField* field = first;
    for (;;) {
        take_entry(context, yratio_panel, *field);
        if (context.values.Pon > context.values.Poff) break;
        field = field == &poff_field ? &pon_field : &poff_field;
    }
    yratio_recompute(context);
}

}  // namespace

void yratio_enter_poff(PanelContext& context) { enter_readings(context, &poff_field); }
void yratio_enter_pon(PanelContext& context) { enter_readings(context, &pon_field); }
void yratio_enter_enr(PanelContext& context) { enter_input(context, yratio_panel, enr_field); }
void yratio_enter_nf2(PanelContext& context) { enter_input(context, yratio_panel, nf2_field); }
void yratio_enter_g1(PanelContext& context) { enter_input(context, yratio_panel, g1_field); }

void yratio_recompute(PanelContext& context) {
    const SavedValues& v = context.values;
    DerivedResults& d = context.derived;
    d.NF1_known = false;
    y_factor_compute({v.Poff, v.Pon, v.ENR, v.NF2, v.G1}, {d.Y, d.NFtot, d.Ttot, d.F1, d.NF1, d.T1});
    d.NF1_known = true;
    for (float SavedValues::*input : {&SavedValues::Poff, &SavedValues::Pon, &SavedValues::ENR, &SavedValues::NF2,
                                      &SavedValues::G1}) {
        if (d.stand_in(input)) d.NF1_known = false;
    }

    show_text(context, 15, column, "For the whole setup:");
    show_value(context, 16, column, "-> NF  =####.## dB", d.NFtot);
    show_value(context, 17, column, "-> T   =#####.# K ", d.Ttot);
    show_text(context, 19, column, "For the 1. stage:");
    show_value(context, 20, column, "-> NF1 =####.## dB", d.NF1);
    show_value(context, 21, column, "-> T1  =#####.# K ", d.T1);
}

}  // namespace noimd::calc
