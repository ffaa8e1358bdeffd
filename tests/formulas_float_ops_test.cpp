#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "calc/formulas/float_ops.h"

using noimd::RunFailure;
using noimd::calc::divide;
using noimd::calc::natural_log;
using noimd::calc::power;
using noimd::calc::store;
using noimd::calc::to_single;

namespace {

std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

constexpr float single_max = std::numeric_limits<float>::max();
constexpr long double inf = std::numeric_limits<long double>::infinity();
constexpr long double not_a_number = std::numeric_limits<long double>::quiet_NaN();

}  // namespace

// The single range ends where rounding would reach infinity: just below the
// midpoint between the largest single and 2^128 still rounds down to the
// largest single; the midpoint itself rounds (to even) to infinity.
TEST(ToSingle, RoundsInsideTheRangeAndRefusesBeyondIt) {
    struct Row {
        const char* label;
        long double value;
        std::uint32_t expected;  // bit pattern
    };
    const Row in_range[] = {
        {"largest single", single_max, 0x7F7FFFFFu},
        {"just below the overflow midpoint", std::nextafter(0x1.ffffffp127L, 0.0L), 0x7F7FFFFFu},
        {"negative side", -std::nextafter(0x1.ffffffp127L, 0.0L), 0xFF7FFFFFu},
        {"ties to even inside", 1.0L + 0x1p-24L, 0x3F800000u},
        {"tie rounding up to even", 1.0L + 0x3p-24L, 0x3F800002u},
        {"subnormal", 0x1p-140L, 0x00000200u},
        {"below the smallest subnormal", 0x1p-151L, 0x00000000u},
        {"negative zero", -0.0L, 0x80000000u},
    };
    for (const Row& row : in_range) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(bits(to_single(row.value)), row.expected);
    }

    const Row beyond[] = {
        {"overflow midpoint", 0x1.ffffffp127L, 0},
        {"negative midpoint", -0x1.ffffffp127L, 0},
        {"2^128", 0x1p128L, 0},
        {"finite extended", 1e4000L, 0},
        {"infinity", inf, 0},
        {"negative infinity", -inf, 0},
        {"NaN", not_a_number, 0},
    };
    for (const Row& row : beyond) {
        SCOPED_TRACE(row.label);
        EXPECT_THROW(to_single(row.value), RunFailure);
    }
}

TEST(Store, AFailedStoreKeepsTheOldValue) {
    float target = -12.5f;
    EXPECT_THROW(store(target, 1e39L), RunFailure);
    EXPECT_EQ(bits(target), bits(-12.5f));
    store(target, 0.1L);
    EXPECT_EQ(target, 0.1f);  // rounded once, from extended
}

TEST(Divide, RefusesEveryZeroDenominator) {
    EXPECT_EQ(divide(3.0L, 2.0L), 1.5L);
    EXPECT_EQ(divide(0.0L, -4.0L), -0.0L);
    EXPECT_THROW(divide(1.0L, 0.0L), RunFailure);
    EXPECT_THROW(divide(-1.0L, 0.0L), RunFailure);
    EXPECT_THROW(divide(1.0L, -0.0L), RunFailure);
    EXPECT_THROW(divide(0.0L, 0.0L), RunFailure);
}

TEST(NaturalLog, TakesOnlyArgumentsAboveZero) {
    EXPECT_EQ(natural_log(1.0L), 0.0L);
    EXPECT_NEAR(static_cast<double>(natural_log(0x1p-16445L)), -11398.8, 0.1);  // smallest subnormal
    for (long double refused : {0.0L, -0.0L, -1.0L, -inf, not_a_number}) {
        SCOPED_TRACE(static_cast<double>(refused));
        EXPECT_THROW(natural_log(refused), RunFailure);
    }
}

// z = exponent * log2(10) must stay below 16384 = 2^14; at -16384 and below
// the result is exactly 0. In exponents of ten the limit lies at 4932.0754.
TEST(Power, LimitsAndExactCases) {
    EXPECT_EQ(power(10.0L, 0.0L), 1.0L);
    EXPECT_EQ(power(10.0L, -0.0L), 1.0L);
    EXPECT_EQ(power(1.0L, 5000.0L), 1.0L);  // z == 0 whatever the exponent
    EXPECT_EQ(power(10.0L, 1.0L), 10.0L);
    EXPECT_EQ(power(10.0L, 6.0L), 1e6L);  // the microvolt factor of the noise voltage
    EXPECT_EQ(power(10.0L, -1.0L), 0.1L);

    const long double below_limit = power(10.0L, 4932.07L);
    EXPECT_TRUE(std::isfinite(below_limit));
    EXPECT_GT(below_limit, 1e4932L);
    EXPECT_THROW(power(10.0L, 4932.08L), RunFailure);
    EXPECT_THROW(power(2.0L, 16384.0L), RunFailure);  // z exactly 2^14

    EXPECT_GT(power(10.0L, -4932.07L), 0.0L);  // an extended subnormal, not yet zero
    EXPECT_EQ(power(10.0L, -4932.08L), 0.0L);
    EXPECT_EQ(power(2.0L, -16384.0L), 0.0L);  // z exactly -2^14
    EXPECT_EQ(power(10.0L, -1e30L), 0.0L);
}

// Only base 10 is used; any other base not above zero has no logarithm.
TEST(Power, RefusesABaseNotAboveZero) {
    EXPECT_THROW(power(0.0L, 2.0L), RunFailure);
    EXPECT_THROW(power(-10.0L, 2.0L), RunFailure);
}
