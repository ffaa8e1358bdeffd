#pragma once
// Noise figure (dB) and noise temperature (K) into each other, referred to
// 290 K. Each result comes rounded to single; RunFailure when it does not fit.

namespace noimd::calc {

// T = (10^(NF/10) - 1) * 290.
float nf_to_t(float NF);
// NF = 4.343 * ln(T/290 + 1); T of -290 or less raises RunFailure.
float t_to_nf(float T);

}  // namespace noimd::calc
