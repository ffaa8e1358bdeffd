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

ChainSettings settings(std::optional<float> Pin, std::optional<float> SNR, std::optional<float> Tphys) {
    ChainSettings chain;
    chain.Pin = Pin;
    chain.SNR = SNR;
    chain.Tphys = Tphys;
    return chain;
}

struct FullChain {
    const char* name;
    std::vector<Stage> stages;
    ChainSettings settings;
    // Per stage: its own NF, IIP3 and IP1dB in use, the running IP1dB and its
    // share, and the levels Pout, Noise, IM3, Headroom at its output.
    std::vector<std::array<Bits, 9>> stage;
    // NF, T, IIP3, OIP3, IP1dB, OP1dB, Pn, Sensitivity of the chain (B = 10 kHz).
    std::array<Bits, 8> totals;
};

// python3 tools/expected_lineup.py (the full chains)
const FullChain full_chains[] = {
    {"LNA, filter, mixer, IF amplifier",
     {{"LNA", 15.0f, 1.5f, 5.0f, none_f, 18.0f}, {"Filter", -2.0f, none_f, none_f},
      {"Mixer", -7.0f, 7.0f, 10.0f, none_f, 3.0f}, {"IF", 20.0f, 3.0f, none_f, 35.0f, 20.0f}},
     settings(-30.0f, 10.0f, none_f),
     {
         {0x3FC00000u, 0x40A00000u, 0x40800000u, 0x4080006Au, 0x40F79836u, 0xC1700000u, 0xC2EAFFEDu, 0xC2AA0010u, 0x42040000u},  // 1.5, 5.0, 4.0, 4.000051, 7.73733, -15.0, -117.4999, -85.00012, 33.0
         {0x4000006Au, none, none, 0x4080006Au, none, 0xC1880000u, 0xC2EEE2FFu, 0xC2AE0010u, none},  // 2.000025, -, -, 4.000051, -, -17.0, -119.4434, -87.00012, -
         {0x40E00000u, 0x41200000u, 0x41300000u, 0xC03E49FCu, 0x41F66C46u, 0xC1C00000u, 0xC2FBBEA7u, 0xC29971B3u, 0x41D80000u},  // 7.0, 10.0, 11.0, -2.973266, 30.80287, -24.0, -125.8724, -76.72207, 27.0
         {0x40400000u, 0x41700000u, 0x3F800000u, 0xC0E3A75Au, 0x4275D6D6u, 0xC0800000u, 0xC2D281BEu, 0xC2610BB4u, 0x41C00000u},  // 3.0, 15.0, 1.0, -7.114179, 61.4598, -4.0, -105.2534, -56.26143, 24.0
     },
     {0x402FC61Eu, 0x437FD065u, 0xC077A263u, 0x41B10BB4u, 0xC0E3A75Au, 0x418F162Au, 0xC30340DFu, 0xC2F281BEu}},  // 2.746467, 255.814, -3.869286, 22.13071, -7.114179, 17.88582, -131.2534, -121.2534
    {"one stage with an OP1dB",
     {{"", 20.0f, 3.0f, none_f, none_f, 10.0f}},
     settings(-50.0f, none_f, none_f),
     {
         {0x40400000u, none, 0xC1100000u, 0xC1100078u, 0x42C80000u, 0xC1F00000u, 0xC2DDFFEAu, none, 0x42200000u},  // 3.0, -, -9.0, -9.000114, 100.0, -30.0, -110.9998, -, 40.0
     },
     {0x404000A0u, 0x439050CAu, none, none, 0xC1100078u, 0x411FFF88u, 0xC302FFF5u, 0xC302FFF5u}},  // 3.000038, 288.6312, -, -, -9.000114, 9.999886, -130.9998, -130.9998
    {"a 2 dB pad at 290 K",
     {{"Pad", -2.0f, none_f, none_f}},
     settings(none_f, none_f, none_f),
     {
         {0x4000006Au, none, none, none, none, none, 0xC305FFF4u, none, none},  // 2.000025, -, -, -, -, -, -133.9998, -, -
     },
     {0x400000D4u, 0x43299FD7u, none, none, none, none, 0xC303FFF4u, 0xC303FFF4u}},  // 2.000051, 169.6244, -, -, -, -, -131.9998, -131.9998
    {"a loss of 2 at 150 K",
     {{"Pad", -3.0103f, none_f, none_f}},
     settings(none_f, none_f, 150.0f),
     {
         {0x3FE7C0C0u, none, none, none, none, none, 0xC3073318u, none, none},  // 1.81057, -, -, -, -, -, -135.1996, -, -
     },
     {0x3FE7C181u, 0x43160131u, none, none, none, none, 0xC3043075u, 0xC3043075u}},  // 1.810593, 150.0047, -, -, -, -, -132.1893, -132.1893
    {"driven into compression",
     {{"LNA", 15.0f, 1.2f, 5.0f, none_f, 5.0f}, {"Filter", -6.0f, none_f, none_f},
      {"Amp", 20.0f, 4.0f, none_f, 30.0f, 18.0f}},
     settings(-5.0f, 3.0f, 320.0f),
     {
         {0x3F99999Au, 0x40A00000u, 0xC1100000u, 0xC1100078u, 0x4231134Au, 0x41200000u, 0xC2EB9987u, 0xC1200084u, 0xC0A00000u},  // 1.2, 5.0, -9.0, -9.000114, 44.26884, 10.0, -117.7999, -10.00013, -5.0
         {0x40CA5F11u, none, none, 0xC1100078u, none, 0x40800000u, 0xC2F6F0A4u, 0xC1800042u, none},  // 6.324105, -, -, -9.000114, -, 4.0, -123.47, -16.00013, -
         {0x40800000u, 0x41200000u, 0xBF800000u, 0xC148A079u, 0x425EECB6u, 0x41C00000u, 0xC2CDD95Du, 0x416E92B8u, 0xC0C00000u},  // 4.0, 10.0, -1.0, -12.53918, 55.73116, 24.0, -102.9245, 14.91082, -6.0
     },
     {0x4004D251u, 0x4331A95Cu, 0xBEE92B8Eu, 0x41E45B52u, 0xC148A079u, 0x41775F87u, 0xC303ECAEu, 0xC300ECAEu}},  // 2.075337, 177.6616, -0.4554104, 28.54459, -12.53918, 15.46082, -131.9245, -128.9245
    {"an OIP3 stage at G 20",
     {{"LNA", 12.0f, 1.0f, 0.0f, none_f, 10.0f}, {"Amp", 20.0f, 5.0f, none_f, 30.0f, 15.0f}},
     settings(-40.0f, none_f, none_f),
     {
         {0x3F800000u, 0x00000000u, 0xBF800000u, 0xBF80006Au, 0x40442E94u, 0xC1E00000u, 0xC2F1FFEEu, 0xC2D80000u, 0x42180000u},  // 1.0, 0.0, -1.0, -1.000013, 3.065343, -28.0, -120.9999, -108.0, 38.0
         {0x40A00000u, 0x41200000u, 0xC0800000u, 0xC1811554u, 0x42C1DE8Bu, 0xC1000000u, 0xC2C91B23u, 0xC29F8089u, 0x41B80000u},  // 5.0, 10.0, -4.0, -16.13541, 96.93465, -8.0, -100.553, -79.75105, 23.0
     },
     {0x3FB932FBu, 0x42E54F52u, 0xC083FBBAu, 0x41DF0112u, 0xC1811554u, 0x416DD558u, 0xC3048D92u, 0xC3048D92u}},  // 1.446868, 114.6549, -4.124478, 27.87552, -16.13541, 14.86459, -132.553, -132.553
    {"the same OIP3 stage at G 10",
     {{"LNA", 12.0f, 1.0f, 0.0f, none_f, 10.0f}, {"Amp", 10.0f, 5.0f, none_f, 30.0f, 15.0f}},
     settings(-40.0f, none_f, none_f),
     {
         {0x3F800000u, 0x00000000u, 0xBF800000u, 0xBF80006Au, 0x41C033D4u, 0xC1E00000u, 0xC2F1FFEEu, 0xC2D80000u, 0x42180000u},  // 1.0, 0.0, -1.0, -1.000013, 24.02531, -28.0, -120.9999, -108.0, 38.0
         {0x40A00000u, 0x41A00000u, 0x40C00000u, 0xC0E63059u, 0x4297F30Bu, 0xC1900000u, 0xC2DD1B23u, 0xC2C171BCu, 0x42040000u},  // 5.0, 20.0, 6.0, -7.193402, 75.97469, -18.0, -110.553, -96.72214, 33.0
     },
     {0x3FB932FBu, 0x42E54F52u, 0xBF2390D1u, 0x41AAE379u, 0xC0E63059u, 0x415CE7D4u, 0xC3048D92u, 0xC3048D92u}},  // 1.446868, 114.6549, -0.6389285, 21.36107, -7.193402, 13.8066, -132.553, -132.553
};

TEST(LineupFigures, CompressionLevelsAndSensitivityMatchTheReference) {
    for (const FullChain& chain : full_chains) {
        SCOPED_TRACE(chain.name);
        const Figures figures = lineup_figures(chain.stages, chain.settings, 10.0f);
        EXPECT_EQ(figures.failure, "");
        ASSERT_EQ(figures.stages.size(), chain.stage.size());
        for (std::size_t k = 0; k < chain.stage.size(); ++k) {
            SCOPED_TRACE("stage " + std::to_string(k + 1));
            const StageFigures& s = figures.stages[k];
            const std::array<Bits, 9> got{bits_of(s.stage_NF), bits_of(s.stage_IIP3), bits_of(s.stage_IP1dB),
                                          bits_of(s.IP1dB), bits_of(s.p1db_share), bits_of(s.levels.Pout),
                                          bits_of(s.levels.Noise), bits_of(s.levels.IM3), bits_of(s.levels.Headroom)};
            EXPECT_EQ(got, chain.stage[k]);
            EXPECT_EQ(s.passive, !chain.stages[k].NF.has_value());
        }
        const std::array<Bits, 8> totals{bits_of(figures.NF),    bits_of(figures.T),     bits_of(figures.IIP3),
                                         bits_of(figures.OIP3),  bits_of(figures.IP1dB), bits_of(figures.OP1dB),
                                         bits_of(figures.Pn),    bits_of(figures.Sensitivity)};
        EXPECT_EQ(totals, chain.totals);
    }
}

// The figures a hand calculation gives for the receiver of the reference's
// first full chain, to the digits the page shows.
TEST(LineupFigures, AReceiverAsAHandCalculationGivesIt) {
    const FullChain& receiver = full_chains[0];
    const Figures f = lineup_figures(receiver.stages, receiver.settings, 10.0f);
    EXPECT_NEAR(*f.G, 26.0, 1e-6);
    EXPECT_NEAR(*f.NF, 2.746, 0.0005);
    EXPECT_NEAR(*f.T, 255.8, 0.05);
    EXPECT_NEAR(*f.IIP3, -3.87, 0.005);
    EXPECT_NEAR(*f.OIP3, 22.13, 0.005);
    EXPECT_NEAR(*f.IP1dB, -7.11, 0.005);
    EXPECT_NEAR(*f.OP1dB, 17.89, 0.005);
    EXPECT_NEAR(*f.Pn, -131.25, 0.005);
    EXPECT_NEAR(*f.Sensitivity, -121.25, 0.005);
    const double Pout[] = {-15, -17, -24, -4};
    const std::optional<double> headroom[] = {33, std::nullopt, 27, 24};
    const double IM3[] = {-85, -87, -76.7, -56.3};
    const double noise[] = {-117.5, -119.4, -125.9, -105.3};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE("stage " + std::to_string(k + 1));
        const calc::NodeLevels& levels = f.stages[k].levels;
        EXPECT_NEAR(*levels.Pout, Pout[k], 1e-6);
        EXPECT_EQ(levels.Headroom.has_value(), headroom[k].has_value());
        if (headroom[k]) {
            EXPECT_NEAR(*levels.Headroom, *headroom[k], 1e-6);
        }
        EXPECT_NEAR(*levels.IM3, IM3[k], 0.05);
        EXPECT_NEAR(*levels.Noise, noise[k], 0.05);
    }
}

TEST(LineupFigures, TextbookCrossChecksOfTheNewFigures) {
    // One stage: IP1dB = OP1dB - G + 1, and the chain's OP1dB is its own.
    const Figures one = lineup_figures({{"Amp", 20.0f, 3.0f, none_f, none_f, 10.0f}}, 10.0f);
    EXPECT_EQ(one.stages[0].stage_IP1dB, -9.0f);
    EXPECT_NEAR(*one.IP1dB, -9.0, 9.0 * decibel_offset);
    EXPECT_NEAR(*one.OP1dB, 10.0, 10.0 * decibel_offset);
    EXPECT_EQ(one.stages[0].p1db_share, 100.0f);

    // A passive stage at 290 K has NF = loss, to the 4.343 factor.
    for (const float loss : {0.5f, 2.0f, 6.0f, 20.0f}) {
        SCOPED_TRACE(loss);
        const Figures pad = lineup_figures({{"Pad", -loss, none_f, none_f}}, 10.0f);
        EXPECT_TRUE(pad.stages[0].passive);
        EXPECT_NEAR(*pad.stages[0].stage_NF, loss, loss * decibel_offset);
    }
    // With L = 2 (G = -3.0103 dB) at 150 K: F = 1 + 150/290, NF = 1.81 dB.
    const Figures cold = lineup_figures({{"Pad", -3.0103f, none_f, none_f}}, settings(none_f, none_f, 150.0f), 10.0f);
    EXPECT_NEAR(*cold.stages[0].stage_NF, 1.81, 0.005);
    // A gain of exactly 0 dB is passive too: no loss, no noise.
    EXPECT_EQ(lineup_figures({{"Wire", 0.0f, none_f, none_f}}, 10.0f).stages[0].stage_NF, 0.0f);

    // A stage without an OP1dB leaves the running IP1dB as it was.
    const std::vector<Stage> lna{{"LNA", 15.0f, 1.2f, 5.0f, none_f, 18.0f}};
    std::vector<Stage> chain = lna;
    chain.push_back({"Filter", -3.0f, none_f, none_f});
    chain.push_back({"Amp", 10.0f, 4.0f, none_f});
    const Figures alone = lineup_figures(lna, 10.0f);
    const Figures behind = lineup_figures(chain, 10.0f);
    for (std::size_t k = 0; k < chain.size(); ++k) EXPECT_EQ(bits_of(behind.stages[k].IP1dB), bits_of(alone.IP1dB));
    EXPECT_EQ(bits_of(behind.IP1dB), bits_of(alone.IP1dB));
    EXPECT_EQ(behind.stages[1].p1db_share, std::nullopt);

    // An OIP3 stage keeps its OIP3 when G changes; its IIP3 follows G.
    const FullChain& at20 = full_chains[5];
    const FullChain& at10 = full_chains[6];
    const Figures f20 = lineup_figures(at20.stages, at20.settings, 10.0f);
    const Figures f10 = lineup_figures(at10.stages, at10.settings, 10.0f);
    EXPECT_EQ(f20.stages[1].stage_IIP3, 10.0f);
    EXPECT_EQ(f10.stages[1].stage_IIP3, 20.0f);

    // Without Pin there are no levels but the noise; the SNR defaults to 0.
    const Figures quiet = lineup_figures(at20.stages, 10.0f);
    for (const StageFigures& s : quiet.stages) {
        EXPECT_TRUE(s.levels.Noise.has_value());
        EXPECT_FALSE(s.levels.Pout || s.levels.IM3 || s.levels.Headroom);
    }
    EXPECT_EQ(bits_of(quiet.Sensitivity), bits_of(quiet.Pn));
}

TEST(LineupFigures, AnAmplifierWithoutItsNfLeavesTheNoiseTotalsEmpty) {
    ChainSettings with_pin;
    with_pin.Pin = -30.0f;
    const std::vector<Stage> chain{{"LNA", 15.0f, 1.5f, 5.0f}, {"Amp", 10.0f, none_f, 20.0f}, {"Pad", -3.0f, 3.0f, none_f}};
    const Figures f = lineup_figures(chain, with_pin, 10.0f);
    EXPECT_EQ(f.failure, "Stage 2 has G above 0 and no NF: an amplifier needs its NF");
    EXPECT_FALSE(f.stages[1].passive);
    EXPECT_TRUE(f.stages[0].NF.has_value()) << "the stages before it keep their running NF";
    EXPECT_TRUE(f.stages[0].levels.Noise.has_value());
    for (std::size_t k = 0; k < chain.size(); ++k) {
        SCOPED_TRACE("stage " + std::to_string(k + 1));
        EXPECT_FALSE(f.stages[k].noise_share.has_value());
        if (k > 0) {
            EXPECT_FALSE(f.stages[k].NF.has_value());
            EXPECT_FALSE(f.stages[k].levels.Noise.has_value());
        }
        EXPECT_TRUE(f.stages[k].levels.Pout.has_value()) << "levels that need no NF stay";
    }
    EXPECT_FALSE(f.NF || f.T || f.Pn || f.DR || f.Sensitivity);
    EXPECT_TRUE(f.G && f.IIP3 && f.OIP3);
}

TEST(LineupFigures, FailuresOfTheNewFigures) {
    struct Case {
        const char* name;
        std::vector<Stage> stages;
        ChainSettings settings;
        const char* failure;
    };
    const Case cases[] = {
        {"a Tphys not above 0", {{"Pad", -2.0f, none_f, none_f}}, settings(none_f, none_f, 0.0f),
         "NF of stage 1 cannot be computed: Tphys must be above 0 K"},
        {"a loss beyond the extended range", {{"Pad", -50000.0f, none_f, none_f}}, settings(none_f, none_f, none_f),
         "NF of stage 1 cannot be computed: power beyond the extended range"},
        {"an OIP3 whose IIP3 is beyond the single range", {{"Amp", -3e38f, 1.0f, none_f, 3e38f}},
         settings(none_f, none_f, none_f), "IIP3 of stage 1 cannot be computed: a result is out of range"},
        {"a level beyond the single range", {{"Amp", 3e38f, 1.0f, none_f}}, settings(3e38f, none_f, none_f),
         "The levels at stage 1 cannot be computed: a result is out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lineup_figures(c.stages, c.settings, 10.0f).failure, c.failure);
    }
}

}  // namespace
}  // namespace noimd::lineup
