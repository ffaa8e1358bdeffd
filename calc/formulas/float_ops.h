#pragma once
// The arithmetic every calculation shares. Values are kept as singles; a
// formula runs in long double (the x87 80-bit format, 64-bit significand) from
// the stored singles and single constants, and each result is rounded to
// single where it is stored. A result that cannot be represented, a division
// by zero and a logarithm of a number not above zero raise CalculationError
// (a RunFailure).
#include <bit>
#include <cstdint>
#include <limits>

#include "failure/run_failure.h"

namespace noimd::calc {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the calculations round as an extended type with a 64-bit significand does");
static_assert(std::numeric_limits<float>::is_iec559, "values are IEEE 754 singles");

// A ratio x in decibels is decibel_factor * ln x. The factor is the single
// nearest 4.343, not 10 / ln 10: the results are meant to carry its 1.3e-5
// relative offset.
inline constexpr float decibel_factor = 4.343f;
static_assert(std::bit_cast<std::uint32_t>(decibel_factor) == 0x408AF9DBu);

// Rounds to single. A value that rounds beyond the single range (or NaN)
// raises RunFailure; one below it becomes a subnormal or zero.
float to_single(long double value);
// The same with `reason` as the failure's text ("Pn is out of range").
float to_single(long double value, const char* reason);

// Checks first and only then assigns, so a failed store leaves the old value.
inline void store(float& target, long double value) { target = to_single(value); }
inline void store(float& target, long double value, const char* reason) {
    target = to_single(value, reason);
}

// numerator / denominator; a zero denominator (0/0 included) raises RunFailure.
long double divide(long double numerator, long double denominator);

// ln x for x > 0; otherwise RunFailure.
long double natural_log(long double x);

// lg x (base 10) for x > 0; otherwise RunFailure, as natural_log.
long double common_log(long double x);

// base raised to exponent, for base > 0. With z = exponent * log2(base):
// z == 0 gives exactly 1, z >= 16384 raises RunFailure (beyond the extended
// range), z <= -16384 gives exactly 0. A result outside the single range is
// no failure here; only storing it is.
long double power(long double base, long double exponent);

}  // namespace noimd::calc
