#include "console/exact_decimal.h"

#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

namespace noimd::console {
namespace {

TEST(ExactDecimal, DigitsOfASingleAreItsExactValue) {
    struct Row {
        float value;
        const char* digits;
        int point;
    };
    const Row rows[] = {
        {0.0f, "", 0},
        {-0.0f, "", 0},
        {1.0f, "1", 1},
        {-2.5f, "25", 1},  // the sign is not part of the digits
        {0.1f, "100000001490116119384765625", 0},
        {1024.0f, "1024", 4},
        {std::ldexp(1.0f, -24), "59604644775390625", -7},
        {16777216.0f, "16777216", 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        const DecimalDigits exact = exact_digits(row.value);
        EXPECT_EQ(exact.digits, row.digits);
        EXPECT_EQ(exact.point, row.point);
    }
    // The smallest subnormal, 2^-149, has 105 significant digits.
    const DecimalDigits tiny = exact_digits(std::ldexp(1.0f, -149));
    EXPECT_EQ(tiny.digits.size(), 105u);
    EXPECT_EQ(tiny.digits.substr(0, 6), "140129");
    EXPECT_EQ(tiny.point, -44);
}

TEST(ExactDecimal, RoundsHalfUpWithCarryAndNoneKept) {
    struct Row {
        const char* digits;
        int point, kept;
        const char* rounded;
        int rounded_point;
    };
    const Row rows[] = {
        {"96", 0, 1, "1", 1},           // 0.96 to one digit: 1, a digit in front
        {"125", 1, 2, "13", 1},         // a tie goes up
        {"124", 1, 2, "12", 1},
        {"1999", 0, 3, "2", 0},         // the carry runs through the nines
        {"5", 0, 0, "1", 1},            // none kept, the first dropped digit 5: one unit up
        {"5", 0, -1, "", 0},            // the first dropped digit is a leading zero
        {"123", 3, 5, "123", 3},        // fewer digits than kept: unchanged
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.digits + std::string(" kept ") + std::to_string(row.kept));
        DecimalDigits number{row.digits, row.point};
        round_half_up(number, row.kept);
        EXPECT_EQ(number.digits, row.rounded);
        if (!number.digits.empty()) {
            EXPECT_EQ(number.point, row.rounded_point);
        }
    }
}

TEST(ExactDecimal, TextDigitsAreTheExactValueHalfUpAtSixteen) {
    // 2^-24 has exactly seventeen digits and ends in 5: half up, not to even.
    const DecimalDigits digits = text_digits_of(std::ldexp(1.0f, -24));
    EXPECT_EQ(digits.digits, "5960464477539063");
    EXPECT_EQ(digits.point, -7);
    EXPECT_EQ(text_digits_of(0.1f).digits, "1000000014901161");
}

// The digits in place are text_digits_of's, and so is their rounding: short
// and long expansions, a tie and a carry at the seventeenth digit, trailing
// zeros, the ends of the single range.
TEST(ExactDecimal, TextDigitsInPlaceAreTextDigitsOf) {
    const float values[] = {0.0f,
                            1.0f,
                            -2.5f,
                            0.1f,
                            0.5f,
                            1024.0f,
                            16777216.0f,
                            std::ldexp(1.0f, -24),
                            std::ldexp(16777215.0f, -24),  // 0.99999994...
                            std::ldexp(1.0f, -149),
                            std::ldexp(16777215.0f, 104),  // the largest single
                            std::ldexp(1.0f, 40),
                            9.999999e-5f,
                            12.3456f,
                            -174.0f};
    for (const float value : values) {
        SCOPED_TRACE(value);
        const DecimalDigits expected = text_digits_of(value);
        const TextDigits in_place = text_digits_in_place(value);
        EXPECT_EQ(in_place.view(), expected.digits);
        EXPECT_EQ(in_place.point, expected.point);
        for (const int kept : {-1, 0, 1, 3, 7, 15, 16}) {
            SCOPED_TRACE(kept);
            DecimalDigits rounded = expected;
            round_half_up(rounded, kept);
            TextDigits rounded_in_place = in_place;
            round_half_up(rounded_in_place, kept);
            EXPECT_EQ(rounded_in_place.view(), rounded.digits);
            if (!rounded.digits.empty()) {
                EXPECT_EQ(rounded_in_place.point, rounded.point);
            }
        }
    }
}

}  // namespace
}  // namespace noimd::console
