#include "calc/formulas/noise_floor.h"

#include <cmath>

#include "calc/formulas/float_ops.h"

namespace noimd::calc {

namespace {
constexpr float floor_at_1_kHz = -144.0f;  // dBm
// P mW across 50 ohm: U^2 = P * 10^-3 W * 50 ohm = P / 20 V^2.
constexpr float load_factor = 20.0f;
}  // namespace

float noise_floor_of(float B, float NF) {
    if (!(B > 0.0f)) throw CalculationError("B must be above 0 kHz");
    return to_single(natural_log(B) * decibel_factor + floor_at_1_kHz + NF,
                     "Pn = 10 lg B - 144 + NF is beyond 3.4E+38: NF is too large");
}

void noise_floor_compute(float B, float NF, const NoiseFloorResults& results) {
    results.Pn = noise_floor_of(B, NF);
    // 10^(Pn/10) mW of 3.4E+38 uV across 50 ohm is Pn = 663.647 dBm.
    constexpr const char* urms_too_large = "Urms is beyond 3.4E+38 uV: Pn must be below 663.6 dBm (lower NF)";
    const long double microvolts_per_volt = power(10.0f, 6.0f);
    // A Pn whose power is beyond the extended range fails as the store
    // beyond the single range would, and says the same.
    long double power_mw = 0.0L;
    try {
        power_mw = power(10.0f, results.Pn / 10.0L);
    } catch (const RunFailure&) {
        throw CalculationError(urms_too_large);
    }
    store(results.Urms, std::sqrt(power_mw / load_factor) * microvolts_per_volt, urms_too_large);
}

}  // namespace noimd::calc
