#pragma once
// The three calculation panels: entry, step and recompute actions. Each
// action draws what it changes and returns to the panel's key loop; a
// failed store raises RunFailure.
#include <bitset>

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

    // Whether IP3i and Pn are real figures: read from the values file or
    // computed in this run from known inputs, never a stand-in 0 for a field
    // the file did not hold nor one computed from such zeros. The dynamic
    // range is computed and shown only from two known ones.
    bool IP3i_known = false;
    bool Pn_known = false;
    bool DR_known = false;  // computed in this run
    // NF1 and T1 were computed in this run from known readings, ENR, NF2 and G1.
    bool NF1_known = false;

    // The values (by file position) that hold a stand-in 0: the file did not
    // hold them (missing or short), or --no-file started from zeros. A value
    // typed, stepped, assigned or carried from the lineup is known from then on.
    std::bitset<SavedValues::count> stand_ins;

    bool stand_in(float SavedValues::*member) const { return stand_ins[SavedValues::index_of(member)]; }
};

// Known-ness after loading: `fields_read` values were read from the file in
// file order; those after them are stand-ins. A loaded IP3i is known (0 dBm
// is a real intercept); a loaded Pn of exactly 0 is not, since a run that
// saved without computing it wrote its stand-in 0, and no real noise floor
// is 0 dBm.
void note_loaded(DerivedResults& derived, const SavedValues& values, int fields_read);

// A value changed in place (a step) is known from then on.
void note_typed(DerivedResults& derived, float SavedValues::*input);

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

// Shared by panels 1 and 2: only when IP3i and Pn are both known; otherwise
// DR keeps its value and its place stays as it is.
void dynamic_range_compute(PanelContext& context);
void dynamic_range_show(PanelContext& context);

}  // namespace noimd::calc
