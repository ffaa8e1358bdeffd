#pragma once
// Thermal noise floor of a receiver and its rms voltage across 50 ohm.

namespace noimd::calc {

struct NoiseFloorResults {
    float& Pn;    // dBm, stored first
    float& Urms;  // uV
};

// Pn = 4.343 * ln(B) - 144 + NF with B in kHz (-144 dBm is kTB at 290 K in
// 1 kHz); Urms = 10^6 * sqrt(10^(Pn/10) / 20), the rms voltage in uV of
// 10^(Pn/10) mW across 50 ohm. B not above zero raises RunFailure.
void noise_floor_compute(float B, float NF, const NoiseFloorResults& results);

// Pn alone, by the same formula, rounded to single; B not above zero raises
// CalculationError as well.
float noise_floor_of(float B, float NF);

}  // namespace noimd::calc
