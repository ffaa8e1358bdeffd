#include "calc/formulas/y_factor.h"

#include "calc/formulas/float_ops.h"
#include "calc/formulas/noise_temperature.h"
#include "failure/run_failure.h"

namespace noimd::calc {

namespace {
long double ratio_of(float decibels) { return power(10.0f, decibels / 10.0L); }
}  // namespace

void y_factor_compute(const YFactorInputs& inputs, const YFactorResults& results) {
    // Poff 0 fails before Y is stored, as the division would; the reason
    // names the readings rather than the arithmetic.
    constexpr const char* readings = "Poff and Pon must be above 0 (linear readings, not dBm)";
    if (inputs.Poff == 0.0f) throw CalculationError(readings);
    store(results.Y, divide(inputs.Pon, inputs.Poff), "Y = Pon/Poff is beyond 3.4E+38: Poff is too small");
    // Power readings in a linear unit are above zero, and a source that is
    // on adds noise: anything else is no measurement (readings typed in dBm,
    // say), and no noise figure is made up for it. Y stays stored.
    if (!(inputs.Poff > 0.0f) || !(inputs.Pon > 0.0f)) throw CalculationError(readings);
    if (!(results.Y > 1.0f)) throw CalculationError("Y = Pon/Poff must be above 1 (linear readings, not dBm)");
    store(results.NFtot,
          inputs.ENR - natural_log(static_cast<long double>(results.Y) - 1.0L) * decibel_factor,
          "NF = ENR - 10 lg (Y - 1) is beyond 3.4E+38: ENR is too large");
    results.Ttot = nf_to_t(results.NFtot, "T is beyond 3.4E+38 K: NF must be below 360.69 dB (lower ENR)");
    const long double whole_factor = ratio_of(results.NFtot);
    const long double chain_excess = ratio_of(inputs.NF2) - 1.0L;
    const long double first_gain = ratio_of(inputs.G1);
    if (first_gain == 0.0L) throw CalculationError("G1 is too small: 10^(G1/10) is 0 at or below -49320.75 dB");
    store(results.F1, whole_factor - chain_excess / first_gain,
          "F1 is beyond 3.4E+38: G1 is too small or NF2 too large");
    if (!(results.F1 > 0.0f))
        throw CalculationError("NF2 and G1 leave no noise to the first stage (F1 not above 0)");
    store(results.NF1, natural_log(results.F1) * decibel_factor);
    results.T1 = nf_to_t(results.NF1, "T1 is beyond 3.4E+38 K: NF1 must be below 360.69 dB (lower ENR)");
}

}  // namespace noimd::calc
