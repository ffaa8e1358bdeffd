#include "calc/formulas/noise_temperature.h"

#include "calc/formulas/float_ops.h"

namespace noimd::calc {

namespace {
constexpr float reference_temperature = 290.0f;  // K
}

float nf_to_t(float NF) {
    return to_single((power(10.0f, NF / 10.0L) - 1.0L) * reference_temperature);
}

float t_to_nf(float T) {
    return to_single(natural_log(T / static_cast<long double>(reference_temperature) + 1.0L) *
                     decibel_factor);
}

}  // namespace noimd::calc
