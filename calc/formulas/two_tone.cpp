#include "calc/formulas/two_tone.h"

#include "calc/formulas/float_ops.h"

namespace noimd::calc {

void two_tone_compute(const TwoToneInputs& inputs, const TwoToneResults& results) {
    store(results.IP3i, inputs.Pi - inputs.IM / 2.0L, "IP3i is out of range");
    store(results.IP3o, static_cast<long double>(results.IP3i) + inputs.G, "IP3o is out of range");
    store(results.IMx, (static_cast<long double>(results.IP3i) - inputs.Pix) * -2.0L,
          "IMx is out of range");
    store(results.IMxLevel, static_cast<long double>(inputs.Pix) + results.IMx,
          "the IMx level is out of range");
}

void im_sign_rule(float& IM) {
    if (IM > 0.0f) store(IM, -static_cast<long double>(IM));
}

void dynamic_range_of(float IP3i, float Pn, float& DR) {
    store(DR, ((static_cast<long double>(IP3i) - Pn) * 2.0L) / 3.0L, "the dynamic range is out of range");
}

void step_value(float& value, float delta) {
    store(value, static_cast<long double>(value) + delta);
}

}  // namespace noimd::calc
