// The lineup arithmetic: running gain, Friis noise figure and input-referred
// IIP3 per stage, the shares and the chain's totals, against the bit patterns
// of tools/expected_lineup.py (mpmath at a 64-bit significand, every stored
// result rounded to single by hand); the textbook cross-checks; and the
// failures, each leaving its fields empty with one line saying why.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lineup/lineup.h"

namespace noimd::lineup {
namespace {

using Bits = std::optional<std::uint32_t>;
constexpr Bits none = std::nullopt;
const std::optional<float> none_f = std::nullopt;

Bits bits_of(const std::optional<float>& value) {
    if (!value) return none;
    return std::bit_cast<std::uint32_t>(*value);
}

struct Chain {
    const char* name;
    std::vector<Stage> stages;
    // Per stage: running G, NF, IIP3, NF share, IP3 share.
    std::vector<std::array<Bits, 5>> running;
    // T, OIP3, Pn, DR of the chain (B = 10 kHz).
    std::array<Bits, 4> totals;
};

// python3 tools/expected_lineup.py
const Chain chains[] = {
    {"one stage",
     {{"", 20.0f, 1.5f, -5.0f}},
     {
         {0x41A00000u, 0x3FC000A0u, 0xC0A00085u, 0x42C80000u, 0x42C80000u},  // 20.0, 1.500019, -5.000063, 100.0, 100.0
     },
     {0x42EF467Fu, 0x416FFFBEu, 0xC3047FF6u, 0x42A9FFEDu}},  // 119.6377, 14.99994, -132.4998, 84.99986,
    {"LNA, mixer, IF amplifier",
     {{"LNA", 15.0f, 1.2f, 5.0f}, {"Mixer", -7.0f, 7.0f, 15.0f}, {"IF amp", 20.0f, 4.0f, 25.0f}},
     {
         {0x41700000u, 0x3F999A1Au, 0x40A00085u, 0x4239E9E3u, 0x41BD5517u},  // 15.0, 1.200015, 5.000063, 46.4784, 23.66655
         {0x41000000u, 0x3FCCAE4Eu, 0xBF98BEE5u, 0x419438A8u, 0x4295AE2Eu},  // 8.0, 1.599069, -1.193326, 18.52766, 74.84019
         {0x41E00000u, 0x4010FBABu, 0xBFA11BFFu, 0x420BF9C9u, 0x3FBF2316u},  // 28.0, 2.265361, -1.258667, 34.99393, 1.493258
     },
     {0x43469403u, 0x41D5EE40u, 0xC303BC09u, 0x42ADF7C1u}},  // 198.5782, 26.74133, -131.7345, 86.98389,
    {"lossy filter in front",
     {{"Filter", -2.0f, 2.0f, none_f}, {"LNA", 18.0f, 1.0f, 0.0f}, {"Mixer", -6.5f, 6.5f, 10.0f}},
     {
         {0xC0000000u, 0x4000006Au, none, 0x4258285Fu, none},  // -2.0, 2.000025, -, 54.03942, -
         {0x41800000u, 0x404000A0u, 0x4000006Au, 0x4217A8C3u, 0x415AE41Au},  // 16.0, 3.000038, 2.000025, 37.91481, 13.68069
         {0x41180000u, 0x404BE058u, 0xC0D472BAu, 0x4100BB76u, 0x42ACA37Du},  // 9.5, 3.185568, -6.639005, 8.045767, 86.31931
     },
     {0x439CF160u, 0x40371A8Cu, 0xC302D076u, 0x42A5912Bu}},  // 313.8857, 2.860995, -130.8143, 82.78353,
    {"a stage without IIP3",
     {{"LNA", 20.0f, 2.0f, -10.0f}, {"Pad", -6.0f, 6.0f, none_f}, {"Amp", 10.0f, 5.0f, 20.0f}},
     {
         {0x41A00000u, 0x4000006Au, 0xC1200085u, 0x42A6ECCBu, 0x42C3196Du},  // 20.0, 2.000025, -10.00013, 83.46249, 97.54966
         {0x41600000u, 0x40052E5Fu, 0xC1200085u, 0x40881FF1u, none},  // 14.0, 2.080955, -10.00013, 4.253899, -
         {0x41C00000u, 0x40139E1Cu, 0xC121B9D6u, 0x414489B0u, 0x401CD251u},  // 24.0, 2.306525, -10.10787, 12.28362, 2.450337
     },
     {0x434B3B2Eu, 0x415E462Au, 0xC303B17Fu, 0x42A21D2Du}},  // 203.2312, 13.89213, -131.6933, 81.05698,
    {"twelve stages",
     {{"", -1.5f, 1.5f, none_f}, {"", 16.0f, 0.9f, 8.0f}, {"", -3.0f, 3.0f, none_f},
          {"", 12.5f, 2.5f, 14.0f}, {"", -7.0f, 7.0f, 18.0f}, {"", -2.0f, 2.0f, none_f},
          {"", 22.0f, 5.5f, 20.0f}, {"", -1.0f, 1.0f, none_f}, {"", 10.0f, 6.0f, 25.0f},
          {"", -4.5f, 4.5f, 30.0f}, {"", 30.0f, 8.0f, 35.0f}, {"", 0.0f, 0.0f, none_f}},
     {
         {0xBFC00000u, 0x3FC000A0u, none, 0x422FFCA9u, none},  // -1.5, 1.500019, -, 43.99674, -
         {0x41680000u, 0x40199A19u, 0x4118007Eu, 0x420AC18Fu, 0x3E39CC2Cu},  // 14.5, 2.40003, 9.50012, 34.68902, 0.1814429
         {0x41380000u, 0x401F3189u, 0x4118007Eu, 0x4071082Bu, none},  // 11.5, 2.487398, 9.50012, 3.766124, -
         {0x41C00000u, 0x4027B2FAu, 0x3FDADECCu, 0x40BC0962u, 0x3F68CC63u},  // 24.0, 2.620299, 1.709924, 5.876145, 0.9093687
         {0x41880000u, 0x402A1DE8u, 0xC0D5C160u, 0x3FDA0766u, 0x40CE02C4u},  // 17.0, 2.658075, -6.679855, 1.703351, 6.437838
         {0x41700000u, 0x402BDEC4u, 0xC0D5C160u, 0x3F9F4F68u, none},  // 15.0, 2.685472, -6.679855, 1.244611, -
         {0x42140000u, 0x4037AF13u, 0xC0DEE36Du, 0x41097FB8u, 0x3F02E983u},  // 37.0, 2.870061, -6.965262, 8.593681, 0.5113756
         {0x42100000u, 0x4037B0F9u, 0xC0DEE36Du, 0x3BB48B1Cu, none},  // 36.0, 2.870177, -6.965262, 0.005509747, -
         {0x42380000u, 0x4037CC7Cu, 0xC147217Bu, 0x3DA38DA7u, 0x41A2DDA7u},  // 46.0, 2.871856, -12.44567, 0.07986002, 20.35823
         {0x42260000u, 0x4037CE29u, 0xC18CB29Bu, 0x3B9F9F30u, 0x4280C1BAu},  // 41.5, 2.871958, -17.58721, 0.004871272, 64.37837
         {0x428F0000u, 0x4037DBF7u, 0xC18F4D78u, 0x3D243388u, 0x40E725DEu},  // 71.5, 2.872801, -17.91283, 0.04008821, 7.223372
         {0x428F0000u, 0x4037DBF7u, 0xC18F4D78u, 0x00000000u, none},  // 71.5, 2.872801, -17.91283, 0.0, -
     },
     {0x4387F65Au, 0x42565944u, 0xC3032088u, 0x4296F3CCu}},  // 271.9246, 53.58717, -131.1271, 75.47617,
    {"perfect stage after the LNA",
     {{"LNA", 15.0f, 1.2f, 5.0f}, {"", 0.0f, 0.0f, none_f}},
     {
         {0x41700000u, 0x3F999A1Au, 0x40A00085u, 0x42C80000u, 0x42C80000u},  // 15.0, 1.200015, 5.000063, 100.0, 100.0
         {0x41700000u, 0x3F999A1Au, 0x40A00085u, 0x00000000u, none},  // 15.0, 1.200015, 5.000063, 0.0, -
     },
     {0x42B89773u, 0x41A00021u, 0xC304CCC3u, 0x42B7BBB4u}},  // 92.2958, 20.00006, -132.7999, 91.86661,
    {"a 20 dB LNA in front",
     {{"LNA", 20.0f, 1.0f, none_f}, {"Receiver", 0.0f, 10.0f, 10.0f}},
     {
         {0x41A00000u, 0x3F80006Au, none, 0x429469BDu, none},  // 20.0, 1.000013, -, 74.20652, -
         {0x41A00000u, 0x3FA662FDu, 0xC1200085u, 0x41CE590Bu, 0x42C80000u},  // 20.0, 1.299896, -10.00013, 25.79348, 100.0
     },
     {0x42CA6135u, 0x411FFF7Bu, 0xC304B332u, 0x42A3998Du}},  // 101.1899, 9.999873, -132.7, 81.7999,
    {"a gain that overflows the single range",
     {{"", 40000.0f, 3.0f, 0.0f}, {"", 0.0f, 3.0f, 0.0f}},
     {
         {0x471C4000u, 0x404000A0u, 0x00000000u, 0x42C80000u, 0x00000000u},  // 40000.0, 3.000038, 0.0, 100.0, 0.0
         {0x471C4000u, 0x404000A0u, 0xC71C4082u, 0x00000000u, 0x42C80000u},  // 40000.0, 3.000038, -40000.51, 0.0, 100.0
     },
     {0x439050CAu, 0xBF020000u, 0xC302FFF5u, 0xC6CFA758u}},  // 288.6312, -0.5078125, -130.9998, -26579.67
    // A gain that overflows the extended range: see AFailureLeavesItsFieldsEmptyAndSaysWhy.
};

TEST(LineupFigures, ChainsMatchTheReference) {
    for (const Chain& chain : chains) {
        SCOPED_TRACE(chain.name);
        const Figures figures = lineup_figures(chain.stages, 10.0f);
        EXPECT_EQ(figures.failure, "");
        ASSERT_EQ(figures.stages.size(), chain.running.size());
        for (std::size_t k = 0; k < chain.running.size(); ++k) {
            SCOPED_TRACE("stage " + std::to_string(k + 1));
            const calc::CascadeStageResults& r = figures.stages[k];
            const std::array<Bits, 5> got{bits_of(r.G), bits_of(r.NF), bits_of(r.IIP3),
                                          bits_of(r.noise_share), bits_of(r.ip3_share)};
            EXPECT_EQ(got, chain.running[k]);
        }
        const std::array<Bits, 4> totals{bits_of(figures.T), bits_of(figures.OIP3), bits_of(figures.Pn),
                                         bits_of(figures.DR)};
        EXPECT_EQ(totals, chain.totals);
        // The chain's G, NF and IIP3 are the last stage's running totals.
        EXPECT_EQ(bits_of(figures.G), chain.running.back()[0]);
        EXPECT_EQ(bits_of(figures.NF), chain.running.back()[1]);
        EXPECT_EQ(bits_of(figures.IIP3), chain.running.back()[2]);
    }
}


// The decibel factor 4.343 makes a ratio turned into dB and back differ from
// the value by at most its relative offset from 10 / ln 10.
constexpr double decibel_offset = 2e-5;

TEST(LineupFigures, OneStagesTotalsAreItsOwnValues) {
    const std::vector<Stage> stage{{"Amp", 12.5f, 3.5f, 7.5f}};
    const Figures figures = lineup_figures(stage, 10.0f);
    EXPECT_EQ(figures.G, 12.5f);
    EXPECT_NEAR(*figures.NF, 3.5, 3.5 * decibel_offset);
    EXPECT_NEAR(*figures.IIP3, 7.5, 7.5 * decibel_offset);
    EXPECT_EQ(*figures.OIP3, *figures.IIP3 + 12.5f);
    EXPECT_EQ(figures.stages[0].noise_share, 100.0f);
    EXPECT_EQ(figures.stages[0].ip3_share, 100.0f);
}

TEST(LineupFigures, APerfectStageChangesNothing) {
    const std::vector<Stage> chain{{"LNA", 15.0f, 1.2f, 5.0f}, {"Mixer", -7.0f, 7.0f, 15.0f}, {"IF", 20.0f, 4.0f, 25.0f}};
    const Figures plain = lineup_figures(chain, 10.0f);
    for (std::size_t at = 0; at <= chain.size(); ++at) {
        SCOPED_TRACE("perfect stage at " + std::to_string(at + 1));
        std::vector<Stage> with = chain;
        with.insert(with.begin() + static_cast<std::ptrdiff_t>(at), Stage{"", 0.0f, 0.0f, none_f});
        const Figures figures = lineup_figures(with, 10.0f);
        for (const auto member : {&Figures::G, &Figures::NF, &Figures::T, &Figures::IIP3, &Figures::OIP3,
                                  &Figures::Pn, &Figures::DR}) {
            EXPECT_EQ(bits_of(figures.*member), bits_of(plain.*member));
        }
        for (std::size_t k = 0; k < chain.size(); ++k) {
            const std::size_t j = k < at ? k : k + 1;
            EXPECT_EQ(bits_of(figures.stages[j].NF), bits_of(plain.stages[k].NF));
            EXPECT_EQ(bits_of(figures.stages[j].noise_share), bits_of(plain.stages[k].noise_share));
            EXPECT_EQ(bits_of(figures.stages[j].ip3_share), bits_of(plain.stages[k].ip3_share));
        }
        EXPECT_EQ(figures.stages[at].noise_share, 0.0f);
        EXPECT_EQ(figures.stages[at].ip3_share, std::nullopt);
    }
}

TEST(LineupFigures, ATwentyDecibelLnaHidesTheRest) {
    const std::vector<Stage> rest{{"Mixer", -7.0f, 10.0f, 15.0f}, {"IF", 20.0f, 10.0f, 25.0f}};
    std::vector<Stage> chain = rest;
    chain.insert(chain.begin(), Stage{"LNA", 20.0f, 1.0f, none_f});
    const Figures alone = lineup_figures(rest, 10.0f);
    const Figures behind = lineup_figures(chain, 10.0f);
    // 10 lg(1.259 + 9/100 + 9/(100 * 0.2)) = 2.55 dB instead of 10.9 dB.
    EXPECT_GT(*alone.NF, 10.5f);
    EXPECT_NEAR(*behind.NF, 2.55, 0.01);
    EXPECT_GT(*behind.stages[0].noise_share, 10.0f);
    // ... while the gain in front brings the input-referred IIP3 down by 20 dB.
    EXPECT_NEAR(*behind.IIP3, *alone.IIP3 - 20.0f, 0.001);
}

TEST(LineupFigures, EmptyFieldsThatAreNoFailure) {
    struct Case {
        const char* name;
        std::vector<Stage> stages;
        bool shares_of_noise, any_ip3;
    };
    const Case cases[] = {
        {"an empty chain", {}, false, false},
        {"no stage has an IIP3", {{"", 10.0f, 3.0f, none_f}, {"", -3.0f, 3.0f, none_f}}, true, false},
        {"a noise factor of exactly 1", {{"", 10.0f, 0.0f, 0.0f}, {"", 20.0f, 0.0f, 5.0f}}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Figures figures = lineup_figures(c.stages, 10.0f);
        EXPECT_EQ(figures.failure, "");
        EXPECT_EQ(figures.IIP3.has_value(), c.any_ip3);
        EXPECT_EQ(figures.OIP3.has_value(), c.any_ip3);
        EXPECT_EQ(figures.DR.has_value(), c.any_ip3);
        EXPECT_EQ(figures.NF.has_value(), !c.stages.empty());
        for (const calc::CascadeStageResults& r : figures.stages) {
            EXPECT_EQ(r.noise_share.has_value(), c.shares_of_noise);
            EXPECT_EQ(r.IIP3.has_value(), c.any_ip3);
        }
    }
}

TEST(LineupFigures, AFailureLeavesItsFieldsEmptyAndSaysWhy) {
    struct Case {
        const char* name;
        std::vector<Stage> stages;
        float B;
        const char* failure;
        // Which running values of the last stage stay: G, NF, IIP3.
        bool G, NF, IIP3;
    };
    const Case cases[] = {
        {"a sum of gains beyond the single range", {{"", 3e38f, 3.0f, none_f}, {"", 3e38f, 3.0f, 0.0f}}, 10.0f,
         "G at stage 2 cannot be computed: a result is out of range", false, false, false},
        {"a gain beyond the extended range in front of a stage", {{"", 50000.0f, 3.0f, 0.0f}, {"", 0.0f, 3.0f, 0.0f}},
         10.0f, "NF at stage 2 cannot be computed: power beyond the extended range", true, false, false},
        {"a gain so low that nothing after it counts", {{"", -50000.0f, 3.0f, none_f}, {"", 0.0f, 3.0f, 0.0f}},
         10.0f, "NF at stage 2 cannot be computed: division by zero", true, false, false},
        {"a noise factor below zero", {{"", 0.0f, -10.0f, none_f}, {"", -10.0f, -30.0f, none_f}}, 10.0f,
         "NF at stage 2 cannot be computed: logarithm of a number not above zero", true, false, false},
        {"an IIP3 whose power is exactly 0", {{"", 10.0f, 3.0f, -60000.0f}}, 10.0f,
         "IIP3 at stage 1 cannot be computed: division by zero", true, true, false},
        {"no bandwidth in panel 2", {{"", 10.0f, 3.0f, 0.0f}}, 0.0f,
         "Pn and DR need a bandwidth B above 0 in panel 2", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Figures figures = lineup_figures(c.stages, c.B);
        EXPECT_EQ(figures.failure, c.failure);
        EXPECT_EQ(figures.G.has_value(), c.G);
        EXPECT_EQ(figures.NF.has_value(), c.NF);
        EXPECT_EQ(figures.T.has_value(), c.NF);
        EXPECT_EQ(figures.IIP3.has_value(), c.IIP3);
        EXPECT_EQ(figures.OIP3.has_value(), c.IIP3 && c.G);
        EXPECT_EQ(figures.Pn.has_value(), c.NF && c.B > 0.0f);
        // The first stage's values were stored before the failure.
        EXPECT_TRUE(figures.stages[0].G.has_value());
    }
}

}  // namespace
}  // namespace noimd::lineup
