#include "calc/formulas/y_factor.h"

#include "calc/formulas/float_ops.h"
#include "calc/formulas/noise_temperature.h"

namespace noimd::calc {

namespace {
// Keeps Y - 1 above zero, so the logarithm below cannot fail.
constexpr float y_guard = 1.0001f;
static_assert(std::bit_cast<std::uint32_t>(y_guard) == 0x3F800347u);

long double ratio_of(float decibels) { return power(10.0f, decibels / 10.0L); }
}  // namespace

void y_factor_compute(const YFactorInputs& inputs, const YFactorResults& results) {
    store(results.Y, divide(inputs.Pon, inputs.Poff));
    if (results.Y <= 1.0f) results.Y = y_guard;
    store(results.NFtot,
          inputs.ENR - natural_log(static_cast<long double>(results.Y) - 1.0L) * decibel_factor);
    results.Ttot = nf_to_t(results.NFtot);
    const long double whole_factor = ratio_of(results.NFtot);
    const long double chain_excess = ratio_of(inputs.NF2) - 1.0L;
    const long double first_gain = ratio_of(inputs.G1);
    store(results.F1, whole_factor - divide(chain_excess, first_gain));
    if (!(results.F1 > 0.0f))
        throw RunFailure("NF2 and G1 leave no noise to the first stage (F1 not above 0)");
    store(results.NF1, natural_log(results.F1) * decibel_factor);
    results.T1 = nf_to_t(results.NF1);
}

}  // namespace noimd::calc
