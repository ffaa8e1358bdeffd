// Stored results of the three calculations, to the bit. The expected bit
// patterns come from tools/expected_singles.py (mpmath at a 64-bit
// significand, each stored value rounded to single), not from this program.
// A second pass checks the same rows against the textbook forms, within what
// the 4.343 decibel factor explains, so a formula typed wrong cannot hide
// behind a table that was copied from it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "calc/formulas/noise_floor.h"
#include "calc/formulas/noise_temperature.h"
#include "calc/formulas/two_tone.h"
#include "calc/formulas/y_factor.h"
#include "failure/run_failure.h"

using namespace noimd::calc;
using noimd::RunFailure;

namespace {

std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// 4.343 / (10 / ln 10) - 1 is 1.27e-5: a decibel term made with the program's
// factor is that much larger, relatively, than 10 lg of the same ratio.
constexpr double decibel_offset = 1.3e-5;
// Rounding the result to single.
double single_rounding(double value) { return std::fabs(value) * 1.2e-7 + 1e-30; }

double lg(double x) { return std::log10(x); }

struct Conversion {
    float input;
    std::uint32_t expected;
};

const Conversion nf_to_t_rows[] = {
    {0.0f, 0x00000000u},     // exactly 0 K
    {3.0f, 0x43905023u},     // 288.626
    {2.0f, 0x43299E78u},     // 169.619
    {1.5f, 0x42EF4593u},     // 119.636
    {-3.0f, 0xC310A7DCu},    // -144.656
    {360.0f, 0x7F5A2BF8u},   // 2.9e38, still a single
    {-60000.0f, 0xC3910000u},  // 10^(NF/10) is exactly 0: -290
};

const Conversion t_to_nf_rows[] = {
    {0.0f, 0x00000000u},      // exactly 0 dB
    {290.0f, 0x4040A961u},    // 3.01034, not the 3.0103 of 10 lg 2
    {169.619f, 0x4000006Au},  // 2.000025
    {35.0f, 0x3EFD5E47u},     // 0.494860
    {-200.0f, 0xC0A29CA0u},   // -5.08162
    {1e30f, 0x4389B094u},     // 275.380
};

}  // namespace

TEST(NoiseTemperature, ConversionsToTheBit) {
    for (const Conversion& row : nf_to_t_rows) {
        SCOPED_TRACE(testing::Message() << "nf_to_t(" << row.input << ")");
        EXPECT_EQ(bits(nf_to_t(row.input)), row.expected);
    }
    for (const Conversion& row : t_to_nf_rows) {
        SCOPED_TRACE(testing::Message() << "t_to_nf(" << row.input << ")");
        EXPECT_EQ(bits(t_to_nf(row.input)), row.expected);
    }
}

TEST(NoiseTemperature, FailsWhereTheResultHasNoSingleOrTheLogNoArgument) {
    EXPECT_THROW(nf_to_t(361.0f), RunFailure);   // 3.65e38 K
    EXPECT_THROW(nf_to_t(5000.0f), RunFailure);  // beyond the extended range of the power
    EXPECT_THROW(t_to_nf(-290.0f), RunFailure);  // ln 0
    EXPECT_THROW(t_to_nf(-300.0f), RunFailure);
    EXPECT_NO_THROW(t_to_nf(-289.99f));
}

// T = 290 (F - 1) with F = 10^(NF/10) is the textbook form itself; the way
// back carries the decibel factor.
TEST(NoiseTemperature, AgreesWithTheTextbookForms) {
    for (const Conversion& row : nf_to_t_rows) {
        SCOPED_TRACE(testing::Message() << "nf_to_t(" << row.input << ")");
        const double textbook = 290.0 * (std::pow(10.0, row.input / 10.0) - 1.0);
        EXPECT_NEAR(nf_to_t(row.input), textbook, single_rounding(textbook));
    }
    for (const Conversion& row : t_to_nf_rows) {
        SCOPED_TRACE(testing::Message() << "t_to_nf(" << row.input << ")");
        const double textbook = 10.0 * lg(1.0 + row.input / 290.0);
        EXPECT_NEAR(t_to_nf(row.input), textbook,
                    decibel_offset * std::fabs(textbook) + single_rounding(textbook));
    }
}

namespace {

struct TwoToneRow {
    TwoToneInputs inputs;
    std::uint32_t IP3i, IP3o, IMx, IMxLevel;
};

const TwoToneRow two_tone_rows[] = {
    // IMx exactly -30: the limit of the asterisk lines.
    {{-20.0f, -60.0f, 0.0f, -5.0f}, 0x41200000u, 0x41200000u, 0xC1F00000u, 0xC20C0000u},
    // -31 and -36.5, just beyond it.
    {{-20.0f, -60.0f, 0.0f, -5.5f}, 0x41200000u, 0x41200000u, 0xC1F80000u, 0xC2120000u},
    // 10, 20, -100, -140.
    {{-20.0f, -60.0f, 10.0f, -40.0f}, 0x41200000u, 0x41A00000u, 0xC2C80000u, 0xC30C0000u},
    // A positive IM (left by an Up step) puts IP3i below Pi.
    {{-20.0f, 0.5f, 0.0f, -20.0f}, 0xC1A20000u, 0xC1A20000u, 0x3F000000u, 0xC19C0000u},
    // Inexact inputs: 9.95, 22.45, -86.5, -119.8.
    {{-13.7f, -47.3f, 12.5f, -33.3f}, 0x411F3333u, 0x41B3999Au, 0xC2AD0000u, 0xC2EF999Au},
    // (0 - 0) * -2 is -0 in IEEE arithmetic (mpmath, without signed zeros,
    // prints 0); -0 + 0 is +0 again.
    {{0.0f, 0.0f, 0.0f, 0.0f}, 0x00000000u, 0x00000000u, 0x80000000u, 0x00000000u},
};

struct DynamicRangeRow {
    float IP3i, Pn;
    std::uint32_t DR;
};

const DynamicRangeRow dynamic_range_rows[] = {
    {10.0f, -120.0f, 0x42AD5555u},   // 86.666...
    {7.3f, -131.1f, 0x42B88889u},    // 92.2667
    {-150.0f, -120.0f, 0xC1A00000u}, // -20: an intercept below the noise floor
};

}  // namespace

TEST(TwoTone, StoredResultsToTheBit) {
    for (const TwoToneRow& row : two_tone_rows) {
        const TwoToneInputs& in = row.inputs;
        SCOPED_TRACE(testing::Message() << "Pi " << in.Pi << " IM " << in.IM << " G " << in.G
                                        << " Pix " << in.Pix);
        float IP3i = 1.0f, IP3o = 1.0f, IMx = 1.0f, IMxLevel = 1.0f;
        two_tone_compute(in, {IP3i, IP3o, IMx, IMxLevel});
        EXPECT_EQ(bits(IP3i), row.IP3i);
        EXPECT_EQ(bits(IP3o), row.IP3o);
        EXPECT_EQ(bits(IMx), row.IMx);
        EXPECT_EQ(bits(IMxLevel), row.IMxLevel);
    }
    for (const DynamicRangeRow& row : dynamic_range_rows) {
        SCOPED_TRACE(testing::Message() << "IP3i " << row.IP3i << " Pn " << row.Pn);
        float DR = 0.0f;
        dynamic_range_of(row.IP3i, row.Pn, DR);
        EXPECT_EQ(bits(DR), row.DR);
    }
}

// IP3 = Pi + (Pi - P_IM) / 2 with the product at P_IM = Pi + IM; products at
// another level fall 2 dB per dB: IMx = 2 (Pix - IP3i); DR = 2/3 (IP3i - Pn).
TEST(TwoTone, AgreesWithTheTextbookForms) {
    for (const TwoToneRow& row : two_tone_rows) {
        const TwoToneInputs& in = row.inputs;
        SCOPED_TRACE(testing::Message() << "Pi " << in.Pi << " IM " << in.IM);
        float IP3i, IP3o, IMx, IMxLevel;
        two_tone_compute(in, {IP3i, IP3o, IMx, IMxLevel});
        const double product_level = double{in.Pi} + in.IM;
        const double ip3 = in.Pi + (in.Pi - product_level) / 2.0;
        EXPECT_NEAR(IP3i, ip3, single_rounding(ip3) + 1e-6);
        EXPECT_NEAR(IP3o, ip3 + in.G, single_rounding(ip3 + in.G) + 1e-6);
        const double relative = 2.0 * (in.Pix - ip3);
        EXPECT_NEAR(IMx, relative, single_rounding(relative) + 1e-5);
        EXPECT_NEAR(IMxLevel, in.Pix + relative, single_rounding(in.Pix + relative) + 1e-5);
    }
    for (const DynamicRangeRow& row : dynamic_range_rows) {
        float DR;
        dynamic_range_of(row.IP3i, row.Pn, DR);
        const double textbook = 2.0 / 3.0 * (double{row.IP3i} - row.Pn);
        EXPECT_NEAR(DR, textbook, single_rounding(textbook));
    }
}

TEST(TwoTone, ImSignRuleAndStep) {
    const struct {
        float typed, stored;
    } sign_rows[] = {{12.0f, -12.0f}, {0.0f, 0.0f}, {-0.5f, -0.5f}, {0.25f, -0.25f}, {-60.0f, -60.0f}};
    for (const auto& row : sign_rows) {
        SCOPED_TRACE(row.typed);
        float IM = row.typed;
        im_sign_rule(IM);
        EXPECT_EQ(bits(IM), bits(row.stored));
    }
    float IM = -0.5f;
    step_value(IM, 1.0f);
    EXPECT_EQ(IM, 0.5f);  // stays positive: the step has no sign rule
    float tiny = 1e-30f;
    step_value(tiny, -1.0f);
    EXPECT_EQ(tiny, -1.0f);  // rounded to single at the store
}

namespace {

struct NoiseFloorRow {
    float B, NF;
    std::uint32_t Pn, Urms;
};

const NoiseFloorRow noise_floor_rows[] = {
    {1.0f, 0.0f, 0xC3100000u, 0x3C6727E8u},    // exactly -144; 0.0141086 uV
    {10.0f, 10.0f, 0xC2F7FFEFu, 0x3E10797Eu},  // -123.99987: 10 lg 10 made 10.00013; 0.141088
    {2.4f, 6.0f, 0xC30632A6u, 0x3D32A119u},    // -134.1978; 0.0436107
    {0.1f, -3.0f, 0xC31D0008u, 0x3B4EFE98u},   // -157.0001; 0.00315849
    {1.0f, -60000.0f, 0xC76AF000u, 0x00000000u},  // 10^(Pn/10) exactly 0: Urms 0
};

}  // namespace

TEST(NoiseFloor, StoredResultsToTheBit) {
    for (const NoiseFloorRow& row : noise_floor_rows) {
        SCOPED_TRACE(testing::Message() << "B " << row.B << " NF " << row.NF);
        float Pn = 1.0f, Urms = 1.0f;
        noise_floor_compute(row.B, row.NF, {Pn, Urms});
        EXPECT_EQ(bits(Pn), row.Pn);
        EXPECT_EQ(bits(Urms), row.Urms);
    }
}

// kTB is -174 dBm/Hz at 290 K: Pn = -174 + 10 lg(B * 1000 Hz) + NF. Urms is
// the voltage of 10^(Pn/10) mW across 50 ohm.
TEST(NoiseFloor, AgreesWithTheTextbookForms) {
    for (const NoiseFloorRow& row : noise_floor_rows) {
        SCOPED_TRACE(testing::Message() << "B " << row.B << " NF " << row.NF);
        float Pn, Urms;
        noise_floor_compute(row.B, row.NF, {Pn, Urms});
        const double bandwidth_term = 10.0 * lg(row.B);
        const double textbook_pn = -174.0 + 10.0 * lg(row.B * 1000.0) + row.NF;
        EXPECT_NEAR(Pn, textbook_pn,
                    decibel_offset * std::fabs(bandwidth_term) + single_rounding(textbook_pn));
        const double watts = std::pow(10.0, Pn / 10.0) * 1e-3;
        const double textbook_urms = std::sqrt(watts * 50.0) * 1e6;
        EXPECT_NEAR(Urms, textbook_urms, single_rounding(textbook_urms) + 1e-40);
    }
}

TEST(NoiseFloor, FailuresLeaveTheUnreachedResults) {
    float Pn = 7.0f, Urms = 8.0f;
    EXPECT_THROW(noise_floor_compute(0.0f, 3.0f, {Pn, Urms}), RunFailure);
    EXPECT_THROW(noise_floor_compute(-1.0f, 3.0f, {Pn, Urms}), RunFailure);
    EXPECT_EQ(Pn, 7.0f);
    EXPECT_EQ(Urms, 8.0f);
    // Pn 680 dBm is a single; its voltage, 7e39 uV, is not.
    EXPECT_THROW(noise_floor_compute(1.0f, 824.0f, {Pn, Urms}), RunFailure);
    EXPECT_EQ(Pn, 680.0f);
    EXPECT_EQ(Urms, 8.0f);
}

namespace {

struct YFactorRow {
    YFactorInputs inputs;
    std::uint32_t Y, NFtot, Ttot, F1, NF1, T1;
};

const YFactorRow y_factor_rows[] = {
    // Y 2: ln 1 is 0, NFtot exactly 15; Ttot 8880.6, F1 31.5328, NF1 14.9878, T1 8854.9.
    {{1.0f, 2.0f, 15.0f, 10.0f, 20.0f},
     0x40000000u, 0x41700000u, 0x460AC26Cu, 0x41FC4320u, 0x416FCE14u, 0x460A5B9Fu},
    // NFtot 5 comes back as NF1 5.00006 through the decibel factor.
    {{1.0f, 2.0f, 5.0f, 0.0f, 0.0f},
     0x40000000u, 0x40A00000u, 0x441CC3E0u, 0x404A62C2u, 0x40A00085u, 0x441CC4BBu},
    // Inexact readings: Y 5.59375, NFtot 8.578, Ttot 1800.4, F1 7.175, NF1 8.558, T1 1790.7.
    {{3.2f, 17.9f, 15.2f, 8.0f, 22.0f},
     0x40B30000u, 0x4109407Bu, 0x44E10BB2u, 0x40E596C8u, 0x4108EE0Fu, 0x44DFD67Au},
};

testing::Message describe(const YFactorInputs& in) {
    return testing::Message() << "Poff " << in.Poff << " Pon " << in.Pon << " ENR " << in.ENR
                              << " NF2 " << in.NF2 << " G1 " << in.G1;
}

struct YFactorValues {
    float Y = 0.5f, NFtot = 0.5f, Ttot = 0.5f, F1 = 0.5f, NF1 = 0.5f, T1 = 0.5f;
    YFactorResults results() { return {Y, NFtot, Ttot, F1, NF1, T1}; }
};

}  // namespace

TEST(YFactor, StoredResultsToTheBit) {
    for (const YFactorRow& row : y_factor_rows) {
        SCOPED_TRACE(describe(row.inputs));
        YFactorValues v;
        y_factor_compute(row.inputs, v.results());
        EXPECT_EQ(bits(v.Y), row.Y);
        EXPECT_EQ(bits(v.NFtot), row.NFtot);
        EXPECT_EQ(bits(v.Ttot), row.Ttot);
        EXPECT_EQ(bits(v.F1), row.F1);
        EXPECT_EQ(bits(v.NF1), row.NF1);
        EXPECT_EQ(bits(v.T1), row.T1);
    }
}

// Readings at or below zero, or a Y not above 1, are no measurement: the
// computation fails right after storing Y, and nothing after it changes.
TEST(YFactor, NoMeasurementStoresYAndFails) {
    const struct {
        const char* label;
        float Poff, Pon;
        std::uint32_t Y;
        const char* reason;
    } rows[] = {
        // The readings' reasons say what a user typing dBm should change.
        {"equal readings", 1.0f, 1.0f, 0x3F800000u, "Y = Pon/Poff must be above 1 (linear readings, not dBm)"},
        {"Pon below Poff", 2.0f, 1.0f, 0x3F000000u, "Y = Pon/Poff must be above 1 (linear readings, not dBm)"},
        {"Y too small for a single: 0", 1e30f, 1e-30f, 0x00000000u,
         "Y = Pon/Poff must be above 1 (linear readings, not dBm)"},
        {"Poff -1, Pon 1 (Y -1)", -1.0f, 1.0f, 0xBF800000u, "Poff and Pon must be above 0 (linear readings, not dBm)"},
        {"dBm readings -90 and -80 (Y 0.889)", -90.0f, -80.0f, 0x3F638E39u,
         "Poff and Pon must be above 0 (linear readings, not dBm)"},
        {"Poff -1, Pon -3 (Y 3)", -1.0f, -3.0f, 0x40400000u, "Poff and Pon must be above 0 (linear readings, not dBm)"},
        {"Pon 0", 1.0f, 0.0f, 0x00000000u, "Poff and Pon must be above 0 (linear readings, not dBm)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        YFactorValues v;
        try {
            y_factor_compute({row.Poff, row.Pon, 15.0f, 10.0f, 20.0f}, v.results());
            ADD_FAILURE() << "no failure";
        } catch (const RunFailure& failure) {
            EXPECT_STREQ(failure.what(), row.reason);
        }
        EXPECT_EQ(bits(v.Y), row.Y);
        for (const float unreached : {v.NFtot, v.Ttot, v.F1, v.NF1, v.T1}) EXPECT_EQ(unreached, 0.5f);
    }
}

// NF = ENR - 10 lg(Y - 1); Friis: F1 = F - (F2 - 1) / G1; T = 290 (F - 1).
// Each stored step is checked from the stored values before it, so the
// decibel offset does not pile up along the chain.
TEST(YFactor, AgreesWithTheTextbookForms) {
    for (const YFactorRow& row : y_factor_rows) {
        const YFactorInputs& in = row.inputs;
        SCOPED_TRACE(describe(in));
        YFactorValues v;
        y_factor_compute(in, v.results());
        const double y = double{in.Pon} / in.Poff;
        EXPECT_NEAR(v.Y, y, single_rounding(y) * 2);

        const double y_term = 10.0 * lg(double{v.Y} - 1.0);
        const double nf = in.ENR - y_term;
        EXPECT_NEAR(v.NFtot, nf, decibel_offset * std::fabs(y_term) + single_rounding(nf));

        const double whole = std::pow(10.0, v.NFtot / 10.0);
        EXPECT_NEAR(v.Ttot, 290.0 * (whole - 1.0), single_rounding(290.0 * whole));

        const double chain = std::pow(10.0, in.NF2 / 10.0);
        const double gain = std::pow(10.0, in.G1 / 10.0);
        const double f1 = whole - (chain - 1.0) / gain;
        EXPECT_NEAR(v.F1, f1, single_rounding(whole));

        const double nf1 = 10.0 * lg(v.F1);
        EXPECT_NEAR(v.NF1, nf1, decibel_offset * std::fabs(nf1) + single_rounding(nf1));
        const double t1 = 290.0 * (std::pow(10.0, v.NF1 / 10.0) - 1.0);
        EXPECT_NEAR(v.T1, t1, single_rounding(290.0 * (t1 + 290.0)));
    }
}
