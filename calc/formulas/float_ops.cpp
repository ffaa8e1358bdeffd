#include "calc/formulas/float_ops.h"

#include <cmath>

namespace noimd::calc {

namespace {
// Halfway between the largest single and 2^128: from here on (ties going to
// the even neighbour 2^128) a value rounds to infinity.
constexpr long double single_overflow = 0x1.ffffffp127L;
constexpr long double power_limit = 16384.0L;
}  // namespace

float to_single(long double value) { return to_single(value, "a result is out of range"); }

float to_single(long double value, const char* reason) {
    // Written so that NaN fails too; the range is checked before the
    // conversion, which would be undefined outside it.
    if (!(std::fabs(value) < single_overflow)) throw CalculationError(reason);
    return static_cast<float>(value);
}

long double divide(long double numerator, long double denominator) {
    if (denominator == 0.0L) throw CalculationError("division by zero");
    return numerator / denominator;
}

long double natural_log(long double x) {
    if (!(x > 0.0L)) throw CalculationError("logarithm of a number not above zero");
    return std::log(x);
}

long double common_log(long double x) {
    if (!(x > 0.0L)) throw CalculationError("logarithm of a number not above zero");
    return std::log10(x);
}

long double power(long double base, long double exponent) {
    if (!(base > 0.0L)) throw CalculationError("power of a base not above zero");
    const long double z = exponent * std::log2(base);
    if (z == 0.0L) return 1.0L;
    if (z >= power_limit) throw CalculationError("power beyond the extended range");
    if (z <= -power_limit) return 0.0L;
    return std::pow(base, exponent);
}

}  // namespace noimd::calc
