#pragma once
// A lineup stage from what the main screen measured: panel 1's gain and
// input intercept (G, IP3i) or panel 3's first stage by the Y-factor method
// (G1, NF1). Only figures that are known are taken: typed, assigned or read
// from the values file, or computed from such (never a stand-in zero).
#include <string>

#include "calc/panels.h"
#include "calc/saved_values.h"
#include "lineup/lineup.h"

namespace noimd::lineup {

// The panels a stage can be taken from.
enum class MeasuringPanel { two_tone = 1, y_factor = 3 };

// Takes the known figures of `panel` into `stage` (stage `number`, from 1):
// panel 1's G and IP3i as its G and IIP3 (its OIP3 then dropped), panel 3's
// G1 and NF1 as its G and NF. Returns the status row's line naming what was
// taken, or why nothing was; an ADC takes nothing (its G is 0 dB, its NF
// comes from its noise).
std::string take_measured_figures(Stage& stage, std::size_t number, MeasuringPanel panel, const SavedValues& values,
                                  const calc::DerivedResults& derived);

}  // namespace noimd::lineup
