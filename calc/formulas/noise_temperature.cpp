#include "calc/formulas/noise_temperature.h"

#include "calc/formulas/float_ops.h"

namespace noimd::calc {

namespace {
constexpr float reference_temperature = 290.0f;  // K
}

float nf_to_t(float NF) { return nf_to_t(NF, "the noise temperature for this NF is out of range"); }

float nf_to_t(float NF, const char* too_large) {
    // 10^(NF/10) beyond the extended range fails as the store beyond the
    // single range would, and says the same.
    long double ratio = 0.0L;
    try {
        ratio = power(10.0f, NF / 10.0L);
    } catch (const RunFailure&) {
        throw CalculationError(too_large);
    }
    return to_single((ratio - 1.0L) * reference_temperature, too_large);
}

float t_to_nf(float T) {
    const long double ratio = T / static_cast<long double>(reference_temperature) + 1.0L;
    if (!(ratio > 0.0L)) throw CalculationError("T must be above -290 K");
    return to_single(natural_log(ratio) * decibel_factor);
}

}  // namespace noimd::calc
