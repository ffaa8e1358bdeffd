#include "calc/panel_fields.h"

#include <span>

#include "calc/formulas/noise_temperature.h"
#include "calc/formulas/two_tone.h"

namespace noimd::calc {

namespace {

// `nf_too_large_text` is the failure's text when T does not fit; null for
// the general one.
void store_with_follow_ups(SavedValues& values, float SavedValues::*input, float value,
                           const char* nf_too_large_text) {
    values.*input = value;
    if (input == &SavedValues::IM) im_sign_rule(values.IM);
    if (input == &SavedValues::NF) values.T = nf_too_large_text ? nf_to_t(values.NF, nf_too_large_text) : nf_to_t(values.NF);
    if (input == &SavedValues::T) values.NF = t_to_nf(values.T);
}

}  // namespace

const PanelField* find_field(float SavedValues::*member) {
    for (std::span<const PanelField> fields : fields_of_panels) {
        for (const PanelField& field : fields) {
            if (field.member == member) return &field;
        }
    }
    return nullptr;
}

float SavedValues::*follow_up_of(float SavedValues::*input) {
    if (input == &SavedValues::NF) return &SavedValues::T;
    if (input == &SavedValues::T) return &SavedValues::NF;
    return nullptr;
}

void apply_input(SavedValues& values, float SavedValues::*input, float value, OnFailure on_failure) {
    // A typed NF (panel 2, --print) is named in the failure; the lineup's
    // copy of its chain NF keeps the general text.
    if (on_failure == OnFailure::keep_input) {
        store_with_follow_ups(values, input, value, nf_too_large);
        return;
    }
    SavedValues changed = values;
    store_with_follow_ups(changed, input, value, nullptr);
    values = changed;
}

}  // namespace noimd::calc
