#pragma once
// Noise figure by the Y-factor method: output noise powers with the noise
// source off and on, the source's excess noise ratio, and the noise figure of
// the following chain to take out of the first stage's figure (Friis).

namespace noimd::calc {

struct YFactorInputs {
    float Poff;  // output power, source off (any linear unit)
    float Pon;   // output power, source on (same unit)
    float ENR;   // dB
    float NF2;   // noise figure of the rest of the chain, dB
    float G1;    // gain of the first stage, dB
};

// Stored in this order, each as soon as it is computed.
struct YFactorResults {
    float& Y;      // Pon / Poff
    float& NFtot;  // dB, whole setup
    float& Ttot;   // K
    float& F1;     // noise factor of the first stage (a ratio)
    float& NF1;    // dB
    float& T1;     // K
};

// Y = Pon / Poff, which must be above 1 with both readings above 0;
// NFtot = ENR - 4.343 ln(Y - 1); F1 = 10^(NFtot/10) - (10^(NF2/10) - 1) /
// 10^(G1/10); NF1 = 4.343 ln F1; Ttot and T1 from NFtot and NF1.
// RunFailure for Poff 0, for a reading at or below 0 or Y not above 1 (Y is
// stored first), for 10^(G1/10) of exactly 0, for F1 not above zero and for
// results that do not fit a single.
void y_factor_compute(const YFactorInputs& inputs, const YFactorResults& results);

}  // namespace noimd::calc
