#pragma once
// Two-tone intermodulation: third-order intercept points from one measured
// product level, the product level at another input level, and the dynamic
// range between the intercept point and the noise floor. All levels in dB,
// dBm or dBc.

namespace noimd::calc {

struct TwoToneInputs {
    float Pi;   // level of each tone, dBm
    float IM;   // product relative to a tone, dBc
    float G;    // stage gain, dB
    float Pix;  // input level of interest, dBm
};

// Where the results are stored. They are stored in this order, each one as
// soon as it is computed, so a failure leaves the earlier ones changed.
struct TwoToneResults {
    float& IP3i;      // dBm
    float& IP3o;      // dBm
    float& IMx;       // dBc
    float& IMxLevel;  // dBm
};

// IP3i = Pi - IM/2, IP3o = IP3i + G, IMx = (IP3i - Pix) * -2,
// IMxLevel = Pix + IMx. Each failure names the result and what to change.
void two_tone_compute(const TwoToneInputs& inputs, const TwoToneResults& results);

// IP3i alone, by the same formula, rounded to single.
float input_intercept_of(float Pi, float IM);

// A typed product level is taken as below the tones: positive becomes negative.
void im_sign_rule(float& IM);

// DR = ((IP3i - Pn) * 2) / 3, stored in DR.
void dynamic_range_of(float IP3i, float Pn, float& DR);

// value + delta, stored in value (the arrow-key step of IM and NF).
void step_value(float& value, float delta);

}  // namespace noimd::calc
