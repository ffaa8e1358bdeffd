#pragma once
// Noise figure (dB) and noise temperature (K) into each other, referred to
// 290 K. Each result comes rounded to single; RunFailure when it does not fit.

namespace noimd::calc {

// T = (10^(NF/10) - 1) * 290.
float nf_to_t(float NF);
// The same with `too_large` as the failure's text when T does not fit (NF
// above 360.69 dB).
float nf_to_t(float NF, const char* too_large);
// That text for the NF that panel 2 converts.
inline constexpr const char* nf_too_large = "T is beyond 3.4E+38 K: NF must be below 360.69 dB";
// NF = 4.343 * ln(T/290 + 1); T of -290 or less raises RunFailure.
float t_to_nf(float T);

}  // namespace noimd::calc
