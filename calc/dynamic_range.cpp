/*
 * Keeps track of which saved inputs are known, and computes and shows the dynamic range once both
 * IP3i and Pn are. Loading sets the known flags and marks the fields not read; typing clears marks
 * but leaves those flags alone. Showing tests the same two flags, not DR_known, so the computation
 * has to run first.
 */
#include "calc/formulas/two_tone.h"
#include "calc/panel_lines.h"
#include "failure/run_failure.h"

namespace noimd::calc {

namespace {

// File positions (from 1) of the two figures.
constexpr int IP3i_field = 5;
constexpr int Pn_field = 11;

bool both_known(const DerivedResults& d) { return d.IP3i_known && d.Pn_known; }

}  // namespace

void note_loaded(DerivedResults& derived, const SavedValues& values, int fields_read) {
    derived.IP3i_known = fields_read >= IP3i_field;
    // A Pn of 0 counts as unknown even when it was read.
    derived.Pn_known = fields_read >= Pn_field && values.Pn != 0.0f;
    derived.stand_ins.reset();
    // With 7 fields read, marks start at index 7, the eighth field; a negative count marks from 0.
    for (int index = fields_read < 0 ? 0 : fields_read; index < SavedValues::count; ++index)
        derived.stand_ins.set(static_cast<std::size_t>(index));
}

void note_typed(DerivedResults& derived, float SavedValues::*input) {
    derived.stand_ins.reset(static_cast<std::size_t>(SavedValues::index_of(input)));
}

void apply_typed_input(SavedValues& values, DerivedResults& derived, float SavedValues::*input, float value,
                       OnFailure on_failure) {
    try {
        apply_input(values, input, value, on_failure);
    } catch (const RunFailure&) {
        // The failure still reaches the caller, and the follow-up's mark stays.
        if (on_failure == OnFailure::keep_input) note_typed(derived, input);
        throw;
    }
    note_typed(derived, input);
    if (float SavedValues::*follow_up = follow_up_of(input)) note_typed(derived, follow_up);
}

// Whichever IP3i and Pn were stored last, by either panel or by loading.
void dynamic_range_compute(PanelContext& context) {
    DerivedResults& d = context.derived;
    if (!both_known(d)) return;
    dynamic_range_of(context.values.IP3i, context.values.Pn, d.DR);
    d.DR_known = true;
}

void dynamic_range_show(PanelContext& context) {
    if (both_known(context.derived)) show_value(context, 21, 39, "#####.# dB", context.derived.DR);
}

}  // namespace noimd::calc
