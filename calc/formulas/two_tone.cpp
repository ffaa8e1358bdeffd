/*
 * Computes third-order intercepts, product levels and dynamic range in long double, rounding at
 * each store, so later results build on the already rounded singles.
 */
#include "calc/formulas/two_tone.h"

#include "calc/formulas/float_ops.h"

namespace noimd::calc {

// Pi -20 dBm with IM -60 dBc gives -20 + 30 = 10 dBm.
float input_intercept_of(float Pi, float IM) {
    return to_single(Pi - IM / 2.0L, "IP3i = Pi - IM/2 is beyond 3.4E+38: Pi or IM is too large");
}

void two_tone_compute(const TwoToneInputs& inputs, const TwoToneResults& results) {
    results.IP3i = input_intercept_of(inputs.Pi, inputs.IM);
    store(results.IP3o, static_cast<long double>(results.IP3i) + inputs.G,
          "IP3o = IP3i + G is beyond 3.4E+38: G (or IP3i) is too large");
    // With IP3i 10 and Pix -30 this is 40 * -2 = -80 dBc, hence a level of -110 dBm below.
    store(results.IMx, (static_cast<long double>(results.IP3i) - inputs.Pix) * -2.0L,
          "IMx = 2 (Pix - IP3i) is beyond 3.4E+38: Pix (or IP3i) is too large");
    store(results.IMxLevel, static_cast<long double>(inputs.Pix) + results.IMx,
          "the IMx level Pix + IMx is beyond 3.4E+38: Pix is too large");
}

void im_sign_rule(float& IM) {
    // Zero and negative values stay untouched.
    if (IM > 0.0f) store(IM, -static_cast<long double>(IM));
}

// IP3i 10 and Pn -110 give 120 * 2 / 3 = 80 dB.
void dynamic_range_of(float IP3i, float Pn, float& DR) {
    store(DR, ((static_cast<long double>(IP3i) - Pn) * 2.0L) / 3.0L, "DR = 2/3 (IP3i - Pn) is beyond 3.4E+38: IP3i or Pn is too large");
}

void step_value(float& value, float delta) {
    store(value, static_cast<long double>(value) + delta);
}

}  // namespace noimd::calc
