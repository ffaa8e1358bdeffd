// The write form of noimd.dat: the number text of one single and the whole
// line, read back as the value it stands for.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "failure/run_failure.h"
#include "store/values_reader.h"
#include "store/values_text.h"
#include "testsupport/filled_values.h"
#include "store_values_fixture.h"

namespace noimd {
namespace {

using namespace store_test;
using testsupport::filled_values;
using testsupport::filled_values_line;

TEST(NumberText, SevenDigitsInFixedOrExponentForm) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, "0"},
        {-0.0f, "0"},
        {0.5f, ".5"},
        {0.3f, ".3"},
        {1e-7f, ".0000001"},   // seven places after the point: still fixed
        {1.2e-7f, "1.2E-07"},  // eight places: exponent form
        {0.0001234f, ".0001234"},
        {0.00001234f, "1.234E-05"},  // stored as 1.2339999E-05, rounds up to four digits
        {0.1234567f, ".1234567"},
        {-1.25f, "-1.25"},
        {2.4f, "2.4"},  // stored as 2.4000001
        {123.4567f, "123.4567"},
        {100.0f, "100"},
        {2610.0f, "2610"},
        {1e6f, "1000000"},
        {9999999.0f, "9999999"},
        {1e7f, "1E+07"},  // eight places before the point
        {1.5e7f, "1.5E+07"},
        {12345678.0f, "1.234568E+07"},
        {1e20f, "1E+20"},
        {1e-20f, "1E-20"},  // 9.9999997E-21 carries into the next power of ten
        {largest, "3.402823E+38"},
        {-largest, "-3.402823E+38"},
        {smallest_denormal, "1.401298E-45"},
        {-smallest_denormal, "-1.401298E-45"},
        // Exact ties in the eighth digit go away from zero, not to even.
        {1.0078125f, "1.007813"},
        {-1.0078125f, "-1.007813"},
        {2345678.5f, "2345679"},
        {1234566.5f, "1234567"},
        {1.0078124f, "1.007812"},  // just below the tie
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(number_text(c.value), c.text);
    }
}

TEST(NumberText, NoTextForInfinityOrNaN) {
    EXPECT_THROW(number_text(std::numeric_limits<float>::infinity()), RunFailure);
    EXPECT_THROW(number_text(-std::numeric_limits<float>::infinity()), RunFailure);
    EXPECT_THROW(number_text(std::numeric_limits<float>::quiet_NaN()), RunFailure);
}

TEST(WriteForm, SampleIsOneLineOf64Bytes) {
    EXPECT_EQ(write_form(filled_values()), filled_values_line);
    EXPECT_EQ(filled_values_line.size(), 64u);
}

TEST(WriteForm, SeventeenZeros) {
    EXPECT_EQ(write_form(SavedValues{}), "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n");
}

TEST(WriteForm, ReadsBackAsTheSevenDigitValue) {
    SavedValues extremes;
    const float written[] = {largest, -largest, smallest_denormal, 1e-7f, 0.1f, 1.0f / 3.0f};
    const float read_back[] = {3.402823e38f, -3.402823e38f, smallest_denormal,
                               1e-7f,        0.1f,          0.3333333f};
    for (int i = 0; i < 6; ++i) extremes.at(i) = written[i];

    SavedValues read;
    read_values(write_form(extremes), read);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.at(i), read_back[i]);
    }

    SavedValues example;
    read_values(filled_values_line, example);
    EXPECT_TRUE(bit_identical(example, filled_values()));
}

}  // namespace
}  // namespace noimd
