#pragma once
// The three calculation panels: entry, step and recompute actions. Each
// action draws what it changes and returns to the panel's key loop; a
// failed store raises RunFailure.
#include "console/console.h"
#include "calc/saved_values.h"

namespace noimd::calc {

// Results that live only while the program runs.
struct DerivedResults {
    float IMxLevel = 0.0f;  // dBm
    float DR = 0.0f;        // dB
    float Y = 0.0f;
    float NFtot = 0.0f;
    float Ttot = 0.0f;
    float F1 = 0.0f;
    float NF1 = 0.0f;
    float T1 = 0.0f;
};

struct PanelContext {
    console::Console& console;
    SavedValues& values;
    DerivedResults& derived;
};

// Panel 1, two-tone IMD.
void imd_enter_pi(PanelContext& context);
void imd_enter_im(PanelContext& context);
void imd_enter_gain(PanelContext& context);
void imd_enter_pix(PanelContext& context);
void imd_step_im(PanelContext& context, float delta);
void imd_recompute(PanelContext& context);

// Panel 2, noise floor.
void noise_enter_b(PanelContext& context);
void noise_enter_nf(PanelContext& context);
void noise_enter_t(PanelContext& context);
void noise_step_nf(PanelContext& context, float delta);
void noise_recompute(PanelContext& context);

// Panel 3, Y-ratio noise figure.
void yratio_enter_poff(PanelContext& context);
void yratio_enter_pon(PanelContext& context);
void yratio_enter_enr(PanelContext& context);
void yratio_enter_nf2(PanelContext& context);
void yratio_enter_g1(PanelContext& context);
void yratio_recompute(PanelContext& context);

// Shared by panels 1 and 2.
void dynamic_range_compute(PanelContext& context);
void dynamic_range_show(PanelContext& context);

}  // namespace noimd::calc
