#include "calc/panel_fields.h"

#include <initializer_list>
#include <span>

#include "calc/formulas/noise_temperature.h"
#include "calc/formulas/two_tone.h"

namespace noimd::calc {

namespace {

void store_with_follow_ups(SavedValues& values, float SavedValues::*input, float value) {
    values.*input = value;
    if (input == &SavedValues::IM) im_sign_rule(values.IM);
    if (input == &SavedValues::NF) values.T = nf_to_t(values.NF);
    if (input == &SavedValues::T) values.NF = t_to_nf(values.T);
}

}  // namespace

const PanelField* find_field(float SavedValues::*member) {
    for (std::span<const PanelField> fields :
         {std::span<const PanelField>(imd_fields), std::span<const PanelField>(noise_fields),
          std::span<const PanelField>(yratio_fields)}) {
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
    if (on_failure == OnFailure::keep_input) {
        store_with_follow_ups(values, input, value);
        return;
    }
    SavedValues changed = values;
    store_with_follow_ups(changed, input, value);
    values = changed;
}

}  // namespace noimd::calc
