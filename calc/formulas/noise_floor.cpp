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
    return to_single(natural_log(B) * decibel_factor + floor_at_1_kHz + NF);
}

void noise_floor_compute(float B, float NF, const NoiseFloorResults& results) {
    results.Pn = noise_floor_of(B, NF);
    const long double microvolts_per_volt = power(10.0f, 6.0f);
    store(results.Urms,
          std::sqrt(power(10.0f, results.Pn / 10.0L) / load_factor) * microvolts_per_volt);
}

}  // namespace noimd::calc
