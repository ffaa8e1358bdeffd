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
#include <utility>
#include <vector>

#include "calc/formulas/lineup_cascade.h"
#include "lineup/lineup.h"
#include "lineup/lineup_figure_table.h"

namespace noimd::lineup {
namespace {

using Bits = std::optional<std::uint32_t>;
// The expected pattern for a figure that must have no value, which differs from a figure that is
// zero, 0x00000000.
constexpr Bits none = std::nullopt;
// Stands for an input that is not given. In the stage lists the values after the name are G, NF,
// IIP3, OIP3, OP1dB, IIP2 and OIP2, and those left off the end are absent too.
const std::optional<float> none_f = std::nullopt;

// Comparing patterns demands equality to the last bit and tells 0 from -0, which == on floats
// would not. An empty figure stays empty, so presence is compared in the same step.
Bits bits_of(const std::optional<float>& value) {
    if (!value) return none;
    return std::bit_cast<std::uint32_t>(*value);
}

// One reference lineup with its expected results. The number beside each pattern in the tables is
// a rounded reading aid, and the pattern is what gets compared.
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
         {0x41A00000u, 0x3FC00000u, 0xC0A00000u, 0x42C80000u, 0x42C80000u},  // 20.0, 1.5, -5.0, 100.0, 100.0
     },
     {0x42EF4593u, 0x41700000u, 0xC3048000u, 0x42AA0000u}},  // 119.6359, 15.0, -132.5, 85.0
    {"LNA, mixer, IF amplifier",
     {{"LNA", 15.0f, 1.2f, 5.0f}, {"Mixer", -7.0f, 7.0f, 15.0f}, {"IF amp", 20.0f, 4.0f, 25.0f}},
     {
         {0x41700000u, 0x3F99999Au, 0x40A00000u, 0x4239E9E3u, 0x41BD5517u},  // 15.0, 1.2, 5.0, 46.4784, 23.66655
         {0x41000000u, 0x3FCCADA3u, 0xBF98BE66u, 0x419438A8u, 0x4295AE2Eu},  // 8.0, 1.599049, -1.19331, 18.52766, 74.84019
         {0x41E00000u, 0x4010FB32u, 0xBFA11B79u, 0x420BF9C9u, 0x3FBF2316u},  // 28.0, 2.265332, -1.258651, 34.99393, 1.493258
     },
     {0x4346932Eu, 0x41D5EE48u, 0xC303BC13u, 0x42ADF7D0u}},  // 198.5749, 26.74135, -131.7347, 86.98401
    {"lossy filter in front",
     {{"Filter", -2.0f, 2.0f, none_f}, {"LNA", 18.0f, 1.0f, 0.0f}, {"Mixer", -6.5f, 6.5f, 10.0f}},
     {
         {0xC0000000u, 0x40000000u, none, 0x4258285Fu, none},  // -2.0, 2.0, -, 54.03942, -
         {0x41800000u, 0x40400000u, 0x40000000u, 0x4217A8C3u, 0x415AE41Au},  // 16.0, 3.0, 2.0, 37.91481, 13.68069
         {0x41180000u, 0x404BDFAFu, 0xC0D47209u, 0x4100BB76u, 0x42ACA37Du},  // 9.5, 3.185528, -6.63892, 8.045767, 86.31931
     },
     {0x439CF0A9u, 0x40371BEEu, 0xC302D081u, 0x42A59141u}},  // 313.8802, 2.86108, -130.8145, 82.7837
    {"a stage without IIP3",
     {{"LNA", 20.0f, 2.0f, -10.0f}, {"Pad", -6.0f, 6.0f, none_f}, {"Amp", 10.0f, 5.0f, 20.0f}},
     {
         {0x41A00000u, 0x40000000u, 0xC1200000u, 0x42A6ECCBu, 0x42C3196Du},  // 20.0, 2.0, -10.0, 83.46249, 97.54966
         {0x41600000u, 0x40052DF1u, 0xC1200000u, 0x40881FF1u, none},  // 14.0, 2.080929, -10.0, 4.253899, -
         {0x41C00000u, 0x40139DA2u, 0xC121B950u, 0x414489B0u, 0x401CD251u},  // 24.0, 2.306496, -10.10774, 12.28362, 2.450337
     },
     {0x434B3A56u, 0x415E46B0u, 0xC303B189u, 0x42A21D45u}},  // 203.2279, 13.89226, -131.6935, 81.05717
    {"twelve stages",
     {{"", -1.5f, 1.5f, none_f}, {"", 16.0f, 0.9f, 8.0f}, {"", -3.0f, 3.0f, none_f},
          {"", 12.5f, 2.5f, 14.0f}, {"", -7.0f, 7.0f, 18.0f}, {"", -2.0f, 2.0f, none_f},
          {"", 22.0f, 5.5f, 20.0f}, {"", -1.0f, 1.0f, none_f}, {"", 10.0f, 6.0f, 25.0f},
          {"", -4.5f, 4.5f, 30.0f}, {"", 30.0f, 8.0f, 35.0f}, {"", 0.0f, 0.0f, none_f}},
     {
         {0xBFC00000u, 0x3FC00000u, none, 0x422FFCA9u, none},  // -1.5, 1.5, -, 43.99674, -
         {0x41680000u, 0x4019999Au, 0x41180000u, 0x420AC18Fu, 0x3E39CC2Cu},  // 14.5, 2.4, 9.5, 34.68902, 0.1814429
         {0x41380000u, 0x401F3104u, 0x41180000u, 0x4071082Bu, none},  // 11.5, 2.487367, 9.5, 3.766124, -
         {0x41C00000u, 0x4027B26Fu, 0x3FDADE16u, 0x40BC0962u, 0x3F68CC63u},  // 24.0, 2.620266, 1.709903, 5.876145, 0.9093687
         {0x41880000u, 0x402A1D5Au, 0xC0D5C0AEu, 0x3FDA0766u, 0x40CE02C4u},  // 17.0, 2.658041, -6.67977, 1.703351, 6.437838
         {0x41700000u, 0x402BDE35u, 0xC0D5C0AEu, 0x3F9F4F68u, none},  // 15.0, 2.685437, -6.67977, 1.244611, -
         {0x42140000u, 0x4037AE7Au, 0xC0DEE2B4u, 0x41097FB8u, 0x3F02E983u},  // 37.0, 2.870024, -6.965174, 8.593681, 0.5113756
         {0x42100000u, 0x4037B060u, 0xC0DEE2B4u, 0x3BB48B1Cu, none},  // 36.0, 2.87014, -6.965174, 0.005509747, -
         {0x42380000u, 0x4037CBE3u, 0xC14720D6u, 0x3DA38DA7u, 0x41A2DDA7u},  // 46.0, 2.871819, -12.44552, 0.07986002, 20.35823
         {0x42260000u, 0x4037CD90u, 0xC18CB226u, 0x3B9F9F30u, 0x4280C1BAu},  // 41.5, 2.871922, -17.58699, 0.004871272, 64.37837
         {0x428F0000u, 0x4037DB5Eu, 0xC18F4D01u, 0x3D243388u, 0x40E725DEu},  // 71.5, 2.872764, -17.9126, 0.04008821, 7.223372
         {0x428F0000u, 0x4037DB5Eu, 0xC18F4D01u, 0x00000000u, none},  // 71.5, 2.872764, -17.9126, 0.0, -
     },
     {0x4387F5BFu, 0x42565980u, 0xC3032093u, 0x4296F3EEu}},  // 271.9199, 53.5874, -131.1272, 75.47643
    {"perfect stage after the LNA",
     {{"LNA", 15.0f, 1.2f, 5.0f}, {"", 0.0f, 0.0f, none_f}},
     {
         {0x41700000u, 0x3F99999Au, 0x40A00000u, 0x42C80000u, 0x42C80000u},  // 15.0, 1.2, 5.0, 100.0, 100.0
         {0x41700000u, 0x3F99999Au, 0x40A00000u, 0x00000000u, none},  // 15.0, 1.2, 5.0, 0.0, -
     },
     {0x42B896C3u, 0x41A00000u, 0xC304CCCDu, 0x42B7BBBCu}},  // 92.29446, 20.0, -132.8, 91.86667
    {"a 20 dB LNA in front",
     {{"LNA", 20.0f, 1.0f, none_f}, {"Receiver", 0.0f, 10.0f, 10.0f}},
     {
         {0x41A00000u, 0x3F800000u, none, 0x429469BDu, none},  // 20.0, 1.0, -, 74.20652, -
         {0x41A00000u, 0x3FA66272u, 0xC1200000u, 0x41CE590Bu, 0x42C80000u},  // 20.0, 1.299879, -10.0, 25.79348, 100.0
     },
     {0x42CA6071u, 0x41200000u, 0xC304B33Bu, 0x42A399A4u}},  // 101.1884, 10.0, -132.7001, 81.80008
    {"a gain that overflows the single range",
     {{"", 40000.0f, 3.0f, 0.0f}, {"", 0.0f, 3.0f, 0.0f}},
     {
         {0x471C4000u, 0x40400000u, 0x00000000u, 0x42C80000u, 0x00000000u},  // 40000.0, 3.0, 0.0, 100.0, 0.0
         {0x471C4000u, 0x40400000u, 0xC71C4000u, 0x00000000u, 0x42C80000u},  // 40000.0, 3.0, -40000.0, 0.0, 100.0
     },
     {0x43905023u, 0x00000000u, 0xC3030000u, 0xC6CFA6ABu}},  // 288.6261, 0.0, -131.0, -26579.33
    // A gain that overflows the extended range: see AFailureLeavesItsFieldsEmptyAndSaysWhy.
};

// Shared by both reference tests, so that a lineup worked out after thousands of others is held to
// the same bits as a fresh one.
void expect_reference(const Chain& chain) {
    SCOPED_TRACE(chain.name);
    // The second argument is the bandwidth in kHz. The expected Pn and DR hold for this value,
    // since 10 kHz adds 40 dB to the noise density.
    const Figures figures = lineup_figures(chain.stages, 10.0f);
    EXPECT_EQ(figures.failure, "");
    // An assertion and not an expectation, because the loop indexes both lists by the same k. It
    // leaves this helper, and the test goes on with its next chain.
    ASSERT_EQ(figures.stages.size(), chain.running.size());
    for (std::size_t k = 0; k < chain.running.size(); ++k) {
        SCOPED_TRACE("stage " + std::to_string(k + 1));
        const calc::CascadeStageResults& r = figures.stages[k];
        // Noise shares follow Friis: each stage's excess noise factor, divided by the gain in
        // front, over the total excess. In the second chain the LNA gives 0.318 of 0.685, or 46.48
        // %. IP3 shares compare the gain in front over the stage's IIP3, as powers: 0.316 of
        // 1.336, or 23.67 %.
        const std::array<Bits, 5> got{bits_of(r.G), bits_of(r.NF), bits_of(r.IIP3),
                                      bits_of(r.noise_share), bits_of(r.ip3_share)};
        EXPECT_EQ(got, chain.running[k]);
    }
    // The first chain can be followed by hand. T is 290 times (1.4125 - 1) = 119.6 K, OIP3 is -5 +
    // 20 = 15, Pn is -174 + 40 + 1.5 = -132.5, and DR is two thirds of (-5 + 132.5) = 85.
    const std::array<Bits, 4> totals{bits_of(figures.T), bits_of(figures.OIP3), bits_of(figures.Pn),
                                     bits_of(figures.DR)};
    EXPECT_EQ(totals, chain.totals);
    // The chain's G, NF and IIP3 are the last stage's running totals.
    EXPECT_EQ(bits_of(figures.G), chain.running.back()[0]);
    EXPECT_EQ(bits_of(figures.NF), chain.running.back()[1]);
    EXPECT_EQ(bits_of(figures.IIP3), chain.running.back()[2]);
}

// Covers the plain cases as well as an absent IIP3, a stage that adds nothing, and a gain of 40000
// dB, whose ratio fits the extended type but no float.
TEST(LineupFigures, ChainsMatchTheReference) {
    for (const Chain& chain : chains) expect_reference(chain);
}

// The ratios and logarithms worked out are kept between lineups, in the
// order a recompute asks for them too: the reference chains, in the other
// order, after thousands of lineups of other values (a passive stage's
// derived NF among them) and an edit tried and taken back again and again,
// come out the same.
TEST(LineupFigures, ChainsMatchTheReferenceAfterOtherLineups) {
    // Each round uses new gains, noise figures, intercepts and bandwidth, with x running from 0 to
    // about 39. The first stage has no NF, so a derived one enters the kept results as well.
    for (int i = 0; i < 3000; ++i) {
        const float x = static_cast<float>(i) * 0.013f;
        (void)lineup_figures({{"", -x, std::nullopt, std::nullopt}, {"", 10.0f + x, 1.0f + x, x, std::nullopt, x}},
                             10.0f + x);
    }
    for (int i = 0; i < 40; ++i) {
        // A fresh copy each round, so the gain alternates between 21 and 19 around the reference
        // value of 20 and does not drift.
        std::vector<Stage> edited = chains[0].stages;
        edited[0].G += i % 2 == 0 ? 1.0f : -1.0f;
        (void)lineup_figures(edited, 10.0f);
        // Falls on rounds 9, 19, 29 and 39 and so checks chains 0 to 3 in between the edits. The
        // remainder keeps the index valid if the table becomes shorter.
        if (i % 10 == 9) expect_reference(chains[i / 10 % std::size(chains)]);
    }
    // Counts down with an unsigned index: the test reads c before the decrement, so the body sees
    // the last index down to 0 and the loop ends without using a wrapped value.
    for (std::size_t c = std::size(chains); c-- > 0;) expect_reference(chains[c]);
}

// The decibel factor 4.343 makes a ratio turned into dB and back differ from
// the value by at most its relative offset from 10 / ln 10.
constexpr double decibel_offset = 2e-5;

// With one stage there is nothing to combine, so the totals must return the inputs, apart from the
// small error of going to a ratio and back.
TEST(LineupFigures, OneStagesTotalsAreItsOwnValues) {
    const std::vector<Stage> stage{{"Amp", 12.5f, 3.5f, 7.5f}};
    const Figures figures = lineup_figures(stage, 10.0f);
    EXPECT_EQ(figures.G, 12.5f);
    // The tolerance scales with the value: 4.343 differs from 10 / ln 10 = 4.342945 by about
    // 1.3E-5 of its size, which leaves 2E-5 some room. For 3.5 dB that allows 0.00007 dB.
    EXPECT_NEAR(*figures.NF, 3.5, 3.5 * decibel_offset);
    EXPECT_NEAR(*figures.IIP3, 7.5, 7.5 * decibel_offset);
    // Exact, because OIP3 is the stored IIP3 plus the gain in single precision. Working from an
    // unrounded IIP3 could differ in the last bit.
    EXPECT_EQ(*figures.OIP3, *figures.IIP3 + 12.5f);
    EXPECT_EQ(figures.stages[0].noise_share, 100.0f);
    EXPECT_EQ(figures.stages[0].ip3_share, 100.0f);
}

// A stage with 0 dB gain, 0 dB noise figure and no IIP3 has to leave all totals at the same bits
// wherever it stands. This catches a sum whose rounding depends on how many stages it runs
// through.
TEST(LineupFigures, APerfectStageChangesNothing) {
    const std::vector<Stage> chain{{"LNA", 15.0f, 1.2f, 5.0f}, {"Mixer", -7.0f, 7.0f, 15.0f}, {"IF", 20.0f, 4.0f, 25.0f}};
    const Figures plain = lineup_figures(chain, 10.0f);
    // Runs one past the last index, so that the stage is also tried at the end of the chain.
    for (std::size_t at = 0; at <= chain.size(); ++at) {
        SCOPED_TRACE("perfect stage at " + std::to_string(at + 1));
        std::vector<Stage> with = chain;
        with.insert(with.begin() + static_cast<std::ptrdiff_t>(at), Stage{"", 0.0f, 0.0f, none_f});
        const Figures figures = lineup_figures(with, 10.0f);
        // Pointers to members let one comparison serve the seven chain totals. A total added to
        // Figures is covered here once its pointer joins the list.
        for (const auto member : {&Figures::G, &Figures::NF, &Figures::T, &Figures::IIP3, &Figures::OIP3,
                                  &Figures::Pn, &Figures::DR}) {
            EXPECT_EQ(bits_of(figures.*member), bits_of(plain.*member));
        }
        for (std::size_t k = 0; k < chain.size(); ++k) {
            // Finds the old stage in the longer chain. With the new stage at index 1, old stage 0
            // stays at 0, while 1 and 2 move to 2 and 3.
            const std::size_t j = k < at ? k : k + 1;
            EXPECT_EQ(bits_of(figures.stages[j].NF), bits_of(plain.stages[k].NF));
            EXPECT_EQ(bits_of(figures.stages[j].noise_share), bits_of(plain.stages[k].noise_share));
            EXPECT_EQ(bits_of(figures.stages[j].ip3_share), bits_of(plain.stages[k].ip3_share));
        }
        // The two shares differ on purpose: the stage has a noise figure and contributes exactly 0
        // % of the noise, but without an IIP3 it has no IP3 share at all.
        EXPECT_EQ(figures.stages[at].noise_share, 0.0f);
        EXPECT_EQ(figures.stages[at].ip3_share, std::nullopt);
    }
}

// Compares a noisy receiver alone with the same receiver behind a quiet amplifier of 20 dB, to
// show both sides of the trade: noise behind the gain is divided by 100, while the intercept seen
// at the input falls by the full 20 dB.
TEST(LineupFigures, ATwentyDecibelLnaHidesTheRest) {
    const std::vector<Stage> rest{{"Mixer", -7.0f, 10.0f, 15.0f}, {"IF", 20.0f, 10.0f, 25.0f}};
    std::vector<Stage> chain = rest;
    chain.insert(chain.begin(), Stage{"LNA", 20.0f, 1.0f, none_f});
    const Figures alone = lineup_figures(rest, 10.0f);
    const Figures behind = lineup_figures(chain, 10.0f);
    // 10 lg(1.259 + 9/100 + 9/(100 * 0.2)) = 2.55 dB instead of 10.9 dB.
    EXPECT_GT(*alone.NF, 10.5f);
    EXPECT_NEAR(*behind.NF, 2.55, 0.01);
    // A loose lower bound. The LNA's excess noise is 0.259 of a total of 0.799, which is about 32
    // %.
    EXPECT_GT(*behind.stages[0].noise_share, 10.0f);
    // ... while the gain in front brings the input-referred IIP3 down by 20 dB.
    EXPECT_NEAR(*behind.IIP3, *alone.IIP3 - 20.0f, 0.001);
}

// An empty figure is not necessarily an error. These chains leave figures without a value because
// there is nothing to work them out from, and the failure line must stay empty.
TEST(LineupFigures, EmptyFieldsThatAreNoFailure) {
    struct Case {
        const char* name;
        std::vector<Stage> stages;
        // What the chain should still offer: noise shares need a total noise factor above 1, and
        // the intercept figures need at least one stage with an IIP3.
        bool shares_of_noise, any_ip3;
    };
    // In the last case both noise figures are 0 dB, so the total excess noise is 0 and a share
    // would be 0 divided by 0. NF itself is still known there, and it is 0.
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
        // Any chain with stages has an NF here, even when its noise shares are empty. The empty
        // chain has none.
        EXPECT_EQ(figures.NF.has_value(), !c.stages.empty());
        for (const calc::CascadeStageResults& r : figures.stages) {
            EXPECT_EQ(r.noise_share.has_value(), c.shares_of_noise);
            EXPECT_EQ(r.IIP3.has_value(), c.any_ip3);
        }
    }
}

// Each row provokes one failure and names the figures that survive it. What was worked out before
// the failure stays, and what depends on the failed figure is empty.
TEST(LineupFigures, AFailureLeavesItsFieldsEmptyAndSaysWhy) {
    struct Case {
        const char* name;
        std::vector<Stage> stages;
        float B;
        // Compared in full, so the wording, the stage number counted from 1 and the reason are all
        // part of what the test holds fixed.
        const char* failure;
        // Which running values of the last stage stay: G, NF, IIP3.
        bool G, NF, IIP3;
    };
    // The limits come from the types. Two gains of 3E+38 add up to 6E+38, beyond a float. A gain
    // of 50000 dB is a ratio of 10 to the 5000, beyond the extended type, while -50000 dB becomes
    // 0 and is then divided by. In the fourth row the factors 0.1 and 0.001 give 0.1 + (0.001 - 1)
    // = -0.899, which has no logarithm.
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
        // The chain's G, NF and IIP3 are the last stage's running values, so the flags for that
        // stage serve for the totals too.
        EXPECT_EQ(figures.G.has_value(), c.G);
        EXPECT_EQ(figures.NF.has_value(), c.NF);
        // T comes from the noise factor alone and shares the fate of NF. The next lines follow the
        // same idea: OIP3 needs both IIP3 and G, and Pn needs NF and a bandwidth above 0.
        EXPECT_EQ(figures.T.has_value(), c.NF);
        EXPECT_EQ(figures.IIP3.has_value(), c.IIP3);
        EXPECT_EQ(figures.OIP3.has_value(), c.IIP3 && c.G);
        EXPECT_EQ(figures.Pn.has_value(), c.NF && c.B > 0.0f);
        // The first stage's values were stored before the failure.
        EXPECT_TRUE(figures.stages[0].G.has_value());
    }
}

// Sets three of the chain's settings, in the order Pin, SNR, Tphys. An empty argument means not
// given, and the members not named here keep their defaults.
ChainSettings settings(std::optional<float> Pin, std::optional<float> SNR, std::optional<float> Tphys) {
    ChainSettings chain;
    chain.Pin = Pin;
    chain.SNR = SNR;
    chain.Tphys = Tphys;
    return chain;
}

// Like Chain, but with settings for the chain and, for each stage, the figures derived from its
// own inputs beside the running ones.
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
         {0x3FC00000u, 0x40A00000u, 0x40800000u, 0x40800000u, 0x40F79836u, 0xC1700000u, 0xC2EB0000u, 0xC2AA0000u, 0x42040000u},  // 1.5, 5.0, 4.0, 4.0, 7.73733, -15.0, -117.5, -85.0, 33.0
         {0x40000000u, none, none, 0x40800000u, none, 0xC1880000u, 0xC2EEE313u, 0xC2AE0000u, none},  // 2.0, -, -, 4.0, -, -17.0, -119.4435, -87.0, -
         {0x40E00000u, 0x41200000u, 0x41300000u, 0xC03E495Eu, 0x41F66C46u, 0xC1C00000u, 0xC2FBBEBBu, 0xC29971BFu, 0x41D80000u},  // 7.0, 10.0, 11.0, -2.973228, 30.80287, -24.0, -125.8725, -76.72216, 27.0
         {0x40400000u, 0x41700000u, 0x3F800000u, 0xC0E3A69Du, 0x4275D6D6u, 0xC0800000u, 0xC2D281D4u, 0xC2610BCDu, 0x41C00000u},  // 3.0, 15.0, 1.0, -7.114089, 61.4598, -4.0, -105.2536, -56.26152, 24.0
     },
     {0x402FC589u, 0x437FCF41u, 0xC077A195u, 0x41B10BCDu, 0xC0E3A69Du, 0x418F1659u, 0xC30340EAu, 0xC2F281D4u}},  // 2.746432, 255.8096, -3.869237, 22.13076, -7.114089, 17.88591, -131.2536, -121.2536
    {"one stage with an OP1dB",
     {{"", 20.0f, 3.0f, none_f, none_f, 10.0f}},
     settings(-50.0f, none_f, none_f),
     {
         {0x40400000u, none, 0xC1100000u, 0xC1100000u, 0x42C80000u, 0xC1F00000u, 0xC2DE0000u, none, 0x42200000u},  // 3.0, -, -9.0, -9.0, 100.0, -30.0, -111.0, -, 40.0
     },
     {0x40400000u, 0x43905023u, none, none, 0xC1100000u, 0x41200000u, 0xC3030000u, 0xC3030000u}},  // 3.0, 288.6261, -, -, -9.0, 10.0, -131.0, -131.0
    {"a 2 dB pad at 290 K",
     {{"Pad", -2.0f, none_f, none_f}},
     settings(none_f, none_f, none_f),
     {
         {0x40000000u, none, none, none, none, none, 0xC3060000u, none, none},  // 2.0, -, -, -, -, -, -134.0, -, -
     },
     {0x40000000u, 0x43299E78u, none, none, none, none, 0xC3040000u, 0xC3040000u}},  // 2.0, 169.619, -, -, -, -, -132.0, -132.0
    {"a loss of 2 at 150 K",
     {{"Pad", -3.0103f, none_f, none_f}},
     settings(none_f, none_f, 150.0f),
     {
         {0x3FE7BFFFu, none, none, none, none, none, 0xC3073323u, none, none},  // 1.810547, -, -, -, -, -, -135.1998, -, -
     },
     {0x3FE7BFFFu, 0x43160000u, none, none, none, none, 0xC3043080u, 0xC3043080u}},  // 1.810547, 150.0, -, -, -, -, -132.1895, -132.1895
    {"driven into compression",
     {{"LNA", 15.0f, 1.2f, 5.0f, none_f, 5.0f}, {"Filter", -6.0f, none_f, none_f},
      {"Amp", 20.0f, 4.0f, none_f, 30.0f, 18.0f}},
     settings(-5.0f, 3.0f, 320.0f),
     {
         {0x3F99999Au, 0x40A00000u, 0xC1100000u, 0xC1100000u, 0x4231134Au, 0x41200000u, 0xC2EB999Au, 0xC1200000u, 0xC0A00000u},  // 1.2, 5.0, -9.0, -9.0, 44.26884, 10.0, -117.8, -10.0, -5.0
         {0x40CA5E69u, none, none, 0xC1100000u, none, 0x40800000u, 0xC2F6F0B8u, 0xC1800000u, none},  // 6.324025, -, -, -9.0, -, 4.0, -123.4702, -16.0, -
         {0x40800000u, 0x41200000u, 0xBF800000u, 0xC1489FD2u, 0x425EECB6u, 0x41C00000u, 0xC2CDD972u, 0x416E92ACu, 0xC0C00000u},  // 4.0, 10.0, -1.0, -12.53902, 55.73116, 24.0, -102.9247, 14.91081, -6.0
     },
     {0x4004D1C7u, 0x4331A873u, 0xBEE92ACCu, 0x41E45B55u, 0xC1489FD2u, 0x4177602Eu, 0xC303ECB9u, 0xC300ECB9u}},  // 2.075304, 177.658, -0.4554046, 28.5446, -12.53902, 15.46098, -131.9247, -128.9247
    {"an OIP3 stage at G 20",
     {{"LNA", 12.0f, 1.0f, 0.0f, none_f, 10.0f}, {"Amp", 20.0f, 5.0f, none_f, 30.0f, 15.0f}},
     settings(-40.0f, none_f, none_f),
     {
         {0x3F800000u, 0x00000000u, 0xBF800000u, 0xBF800000u, 0x40442E94u, 0xC1E00000u, 0xC2F20000u, 0xC2D80000u, 0x42180000u},  // 1.0, 0.0, -1.0, -1.0, 3.065343, -28.0, -121.0, -108.0, 38.0
         {0x40A00000u, 0x41200000u, 0xC0800000u, 0xC18114E9u, 0x42C1DE8Bu, 0xC1000000u, 0xC2C91B36u, 0xC29F8096u, 0x41B80000u},  // 5.0, 10.0, -4.0, -16.13521, 96.93465, -8.0, -100.5531, -79.75114, 23.0
     },
     {0x3FB93261u, 0x42E54E72u, 0xC083FB4Cu, 0x41DF012Du, 0xC18114E9u, 0x416DD62Eu, 0xC3048D9Bu, 0xC3048D9Bu}},  // 1.44685, 114.6532, -4.124426, 27.87557, -16.13521, 14.86479, -132.5531, -132.5531
    {"the same OIP3 stage at G 10",
     {{"LNA", 12.0f, 1.0f, 0.0f, none_f, 10.0f}, {"Amp", 10.0f, 5.0f, none_f, 30.0f, 15.0f}},
     settings(-40.0f, none_f, none_f),
     {
         {0x3F800000u, 0x00000000u, 0xBF800000u, 0xBF800000u, 0x41C033D4u, 0xC1E00000u, 0xC2F20000u, 0xC2D80000u, 0x42180000u},  // 1.0, 0.0, -1.0, -1.0, 24.02531, -28.0, -121.0, -108.0, 38.0
         {0x40A00000u, 0x41A00000u, 0x40C00000u, 0xC0E62F99u, 0x4297F30Bu, 0xC1900000u, 0xC2DD1B36u, 0xC2C171BFu, 0x42040000u},  // 5.0, 20.0, 6.0, -7.19331, 75.97469, -18.0, -110.5531, -96.72216, 33.0
     },
     {0x3FB93261u, 0x42E54E72u, 0xBF239049u, 0x41AAE37Eu, 0xC0E62F99u, 0x415CE834u, 0xC3048D9Bu, 0xC3048D9Bu}},  // 1.44685, 114.6532, -0.6389204, 21.36108, -7.19331, 13.80669, -132.5531, -132.5531
};

// Adds compression, signal levels and sensitivity to what the earlier chains check, and includes
// passive stages whose NF is derived, stages given by OIP3 instead of IIP3, and levels above
// compression.
TEST(LineupFigures, CompressionLevelsAndSensitivityMatchTheReference) {
    for (const FullChain& chain : full_chains) {
        SCOPED_TRACE(chain.name);
        const Figures figures = lineup_figures(chain.stages, chain.settings, 10.0f);
        EXPECT_EQ(figures.failure, "");
        ASSERT_EQ(figures.stages.size(), chain.stage.size());
        for (std::size_t k = 0; k < chain.stage.size(); ++k) {
            SCOPED_TRACE("stage " + std::to_string(k + 1));
            const StageFigures& s = figures.stages[k];
            // The first receiver's LNA shows the rules at Pin -30. Its IP1dB is 18 - 15 + 1 = 4,
            // Pout is -30 + 15 = -15, Noise is -174 + 40 + 15 + 1.5 = -117.5, IM3 is 3 times -15
            // less 2 times 20 = -85, and Headroom is 18 + 15 = 33. The order must match the
            // columns of the table.
            const std::array<Bits, 9> got{bits_of(s.stage_NF), bits_of(s.stage_IIP3), bits_of(s.stage_IP1dB),
                                          bits_of(s.IP1dB), bits_of(s.p1db_share), bits_of(s.levels.Pout),
                                          bits_of(s.levels.Noise), bits_of(s.levels.IM3), bits_of(s.levels.Headroom)};
            EXPECT_EQ(got, chain.stage[k]);
            // In these chains each stage without an NF has a gain below 0 dB and counts as
            // passive. The rule does not carry over to an amplifier or an ADC, which other tests
            // cover.
            EXPECT_EQ(s.passive, !chain.stages[k].NF.has_value());
        }
        // For the first chain, OP1dB is IP1dB plus the gain less 1 dB, -7.114 + 26 - 1 = 17.886,
        // and Sensitivity is Pn plus the SNR asked for, -131.25 + 10 = -121.25.
        const std::array<Bits, 8> totals{bits_of(figures.NF),    bits_of(figures.T),     bits_of(figures.IIP3),
                                         bits_of(figures.OIP3),  bits_of(figures.IP1dB), bits_of(figures.OP1dB),
                                         bits_of(figures.Pn),    bits_of(figures.Sensitivity)};
        EXPECT_EQ(totals, chain.totals);
    }
}

// Builds an ADC stage with 0 dB gain and no noise figure of its own. The noise is given either as
// NSD or as ADCSNR with a rate, and tests pass wrong mixtures on purpose, so nothing is checked
// here.
Stage adc_stage(float FS, std::optional<float> NSD, std::optional<float> ADCSNR, std::optional<float> rate,
                std::optional<float> IIP3 = std::nullopt, std::optional<float> IIP2 = std::nullopt) {
    Stage stage("ADC", 0.0f, none_f, IIP3, none_f, none_f, IIP2);
    // Has to come before the lines below, which write through stage.adc.
    make_adc(stage, FS);
    stage.adc->NSD = NSD;
    stage.adc->ADCSNR = ADCSNR;
    stage.adc->rate = rate;
    return stage;
}

// Expected results for a chain that ends in an ADC. The flag paired with each stage's figures says
// whether its levels lie beyond the range in which they hold.
struct AdcChain {
    const char* name;
    std::vector<Stage> stages;
    ChainSettings settings;
    // Per stage: its own NF, the ADC's NSD and ADCSNR, Noise and SNRout at its
    // output, the ADC's dBFS and the headroom (to clipping at the ADC); and
    // whether its levels are extrapolated.
    std::vector<std::pair<std::array<Bits, 7>, bool>> stage;
    // NF, T, Tsys, Pn, N0, Sensitivity, DR, DR2, IIP3 of the chain (B = 10 kHz).
    std::array<Bits, 9> totals;
};

// Works on its own copy and returns it, so it can wrap a call to settings and leaves a chain's
// stored settings unchanged.
ChainSettings with_tsrc(ChainSettings chain, std::optional<float> Tsrc) {
    chain.Tsrc = Tsrc;
    return chain;
}

// Four stages with 15 - 2 - 7 + 20 = 26 dB of gain in front of the ADC, which therefore is stage
// index 4 in the tests that use this.
std::vector<Stage> receiver_and(const Stage& adc) {
    return {{"LNA", 15.0f, 1.0f, 5.0f, none_f, 18.0f, 40.0f}, {"Filter", -2.0f, none_f, none_f},
            {"Mixer", -7.0f, 7.0f, 10.0f, none_f, 3.0f, 55.0f}, {"IF", 20.0f, 3.0f, none_f, 35.0f, 20.0f}, adc};
}

// python3 tools/expected_lineup.py (the ADC chains)
const AdcChain adc_chains[] = {
    {"the receiver, an ADC by NSD",
     receiver_and(adc_stage(4.0f, -153.0f, none_f, none_f)),
     settings(-50.0f, 10.0f, none_f),
     {
         {{0x3F800000u, none, none, 0xC2EC0000u, 0x42A60000u, none, 0x42540000u}, false},  // 1.0, -, -, -118.0, 83.0, -, 53.0
         {{0x40000000u, none, none, 0xC2EFDF92u, 0x42A5DF92u, none, none}, false},  // 2.0, -, -, -119.9367, 82.93666, -, -
         {{0x40E00000u, none, none, 0xC2FC9A87u, 0x42A49A87u, none, 0x423C0000u}, false},  // 7.0, -, -, -126.3018, 82.30181, -, 47.0
         {{0x40400000u, none, none, 0xC2D33F25u, 0x42A33F25u, none, 0x42300000u}, false},  // 3.0, -, -, -105.6233, 81.62333, -, 44.0
         {{0x41C80000u, 0xC3190000u, none, 0xC2CFF88Fu, 0x429FF88Fu, 0xC1E00000u, 0x41AFD5D0u}, false},  // 25.0, -153.0, -, -103.9855, 79.98547, -28.0, 21.9794
     },
     {0x4080770Eu, 0x43DC71C4u, 0x4436B8E2u, 0xC301FC48u, 0xC329FC48u, 0xC2EFF890u, 0x42A827ADu, 0x42A4E84Eu, 0xC077A195u}},  // 4.014533, 440.8888, 730.8888, -129.9855, -169.9855, -119.9855, 84.07749, 82.45372, -3.869237
    {"the same at Tsrc 50 K, the ADC by ADCSNR and rate",
     receiver_and(adc_stage(4.0f, none_f, 70.0f, 250.0f)),
     with_tsrc(settings(-50.0f, 10.0f, none_f), 50.0f),
     {
         {{0x3F800000u, none, none, 0xC2F54DBAu, 0x42AF4DBAu, none, 0x42540000u}, false},  // 1.0, -, -, -122.6518, 87.65181, -, 53.0
         {{0x40000000u, none, none, 0xC2F8F05Eu, 0x42AEF05Eu, none, none}, false},  // 2.0, -, -, -124.4695, 87.46947, -, -
         {{0x40E00000u, none, none, 0xC301DD65u, 0x42ABBACAu, none, 0x423C0000u}, false},  // 7.0, -, -, -129.8648, 85.86482, -, 47.0
         {{0x40400000u, none, none, 0xC2D8E80Cu, 0x42A8E80Cu, none, 0x42300000u}, false},  // 3.0, -, -, -108.4532, 84.45322, -, 44.0
         {{0x41D83F48u, 0xC316F817u, 0x428C0000u, 0xC2D1491Du, 0x42A1491Du, 0xC1E00000u, 0x41AFD5D0u}, false},  // 27.0309, -150.9691, 70.0, -104.6428, 80.6428, -28.0, 21.9794
     },
     {0x40986544u, 0x44108EA3u, 0x441D0EA3u, 0xC302A48Fu, 0xC32AA48Fu, 0xC2F1491Eu, 0x42A9080Cu, 0x42A59095u, 0xC077A195u}},  // 4.762362, 578.2287, 628.2287, -130.6428, -170.6428, -120.6428, 84.51572, 82.78239, -3.869237
    {"an ADC that clips, with an IIP3, an IIP2 and its rate",
     receiver_and(adc_stage(4.0f, -150.0f, none_f, 100.0f, 30.0f, 50.0f)),
     with_tsrc(settings(-20.0f, none_f, 300.0f), 100.0f),
     {
         {{0x3F800000u, none, none, 0xC2F26200u, 0x42E86200u, none, 0x41B80000u}, false},  // 1.0, -, -, -121.1914, 116.1914, -, 23.0
         {{0x400383C6u, none, none, 0xC2F61CA0u, 0x42E81CA0u, none, none}, false},  // 2.054918, -, -, -123.0559, 116.0559, -, -
         {{0x40E00000u, none, none, 0xC300D749u, 0x42E5AE92u, none, 0x41880000u}, false},  // 7.0, -, -, -128.841, 114.841, -, 17.0
         {{0x40400000u, none, none, 0xC2D7615Au, 0x42E3615Au, none, 0x41600000u}, false},  // 3.0, -, -, -107.6901, 113.6901, -, 14.0
         {{0x41E00000u, 0xC3160000u, 0x42920546u, 0xC2CF83ACu, 0x42DB83ACu, 0x40000000u, 0xC1005461u}, true},  // 28.0, -150.0, 73.0103, -103.7572, 109.7572, 2.0, -8.0206
     },
     {0x40A66886u, 0x4427959Bu, 0x4440959Bu, 0xC301C1D6u, 0xC329C1D6u, 0xC301C1D6u, 0x42A6F97Au, 0x42979552u, 0xC090D74Bu}},  // 5.200259, 670.3376, 770.3376, -129.7572, -169.7572, -129.7572, 83.48726, 75.79164, -4.526281
};

TEST(LineupFigures, AnAdcAndTheSourceTemperatureMatchTheReference) {
    for (const AdcChain& chain : adc_chains) {
        SCOPED_TRACE(chain.name);
        const Figures figures = lineup_figures(chain.stages, chain.settings, 10.0f);
        EXPECT_EQ(figures.failure, "");
        ASSERT_EQ(figures.stages.size(), chain.stage.size());
        for (std::size_t k = 0; k < chain.stage.size(); ++k) {
            SCOPED_TRACE("stage " + std::to_string(k + 1));
            const StageFigures& s = figures.stages[k];
            // In the first chain the ADC's NF is 4 - 153 + 174 = 25 dB. With Pout at -50 + 26 =
            // -24 dBm, dBFS is -24 - 4 = -28. The headroom is 21.98 and not 28, because 6.02 dB,
            // or 20 lg 2, is taken off. In the second chain an ADCSNR of 70 at rate 250 gives an
            // NSD of -70 - 10 lg(125E6) = -150.97.
            const std::array<Bits, 7> got{bits_of(s.stage_NF),      bits_of(s.stage_NSD),    bits_of(s.stage_ADCSNR),
                                          bits_of(s.levels.Noise),  bits_of(s.levels.SNRout), bits_of(s.levels.dBFS),
                                          bits_of(s.levels.Headroom)};
            EXPECT_EQ(got, chain.stage[k].first);
            // True for one stage in these tables: the ADC of the last chain, whose headroom is
            // -8.02 dB.
            EXPECT_EQ(s.extrapolated, chain.stage[k].second);
        }
        // An ADC has no NF among its inputs, as a passive stage has none, but it must not be taken
        // for one: its noise comes from the converter and not from a loss.
        EXPECT_FALSE(figures.stages.back().passive);
        EXPECT_EQ(figures.stages.back().G, figures.stages[3].G);  // an ADC's gain is 0 dB
        // Tsys is T plus the source temperature, 440.9 + 290 = 730.9 K in the first chain. N0 is
        // Pn without the 40 dB of the bandwidth, and DR2 is half of IIP2 - Pn, (34.92 + 129.99) /
        // 2 = 82.45.
        const std::array<Bits, 9> totals{bits_of(figures.NF),  bits_of(figures.T),  bits_of(figures.Tsys),
                                         bits_of(figures.Pn),  bits_of(figures.N0), bits_of(figures.Sensitivity),
                                         bits_of(figures.DR),  bits_of(figures.DR2), bits_of(figures.IIP3)};
        EXPECT_EQ(totals, chain.totals);
    }
}

// The receiver ending in an ADC of FS 4 dBm and NSD -153 dBFS/Hz, worked by
// hand: the figures to 0.01 dB, at 290 K and from a source at 50 K.
TEST(LineupFigures, AReceiverEndingInAnAdcAsAHandCalculationGivesIt) {
    // The same receiver as the first reference chain, this time against rounded figures that can
    // be followed on paper, so a mistake shared by the code and the reference tool has a second
    // chance to show.
    const std::vector<Stage> stages = receiver_and(adc_stage(4.0f, -153.0f, none_f, none_f));
    const Figures f = lineup_figures(stages, settings(-50.0f, 10.0f, none_f), 10.0f);
    EXPECT_NEAR(*f.stages[4].stage_NF, 25.0, 0.005);
    EXPECT_NEAR(*f.G, 26.0, 0.005);
    EXPECT_NEAR(*f.NF, 4.015, 0.005);
    EXPECT_NEAR(*f.T, 440.9, 0.05);
    EXPECT_NEAR(*f.Pn, -129.99, 0.005);
    EXPECT_NEAR(*f.N0, -169.99, 0.005);
    EXPECT_NEAR(*f.Sensitivity, -119.99, 0.005);
    EXPECT_NEAR(*f.DR, 84.08, 0.005);
    EXPECT_NEAR(*f.DR2, 82.45, 0.005);
    EXPECT_NEAR(*f.stages[3].levels.SNRout, 81.62, 0.005);
    EXPECT_NEAR(*f.stages[4].levels.dBFS, -28.0, 0.005);
    EXPECT_NEAR(*f.stages[4].levels.Headroom, 21.98, 0.005);
    // Changes only the source temperature. Tsys falls from 730.9 K to 490.9 K, and 10 lg of their
    // ratio is 1.73 dB, which is how far Pn and Sensitivity go down.
    const Figures cold = lineup_figures(stages, with_tsrc(settings(-50.0f, 10.0f, none_f), 50.0f), 10.0f);
    EXPECT_NEAR(*cold.Tsys, 490.9, 0.05);
    EXPECT_NEAR(*cold.Pn, -131.71, 0.005);
    EXPECT_NEAR(*cold.Sensitivity, -121.71, 0.005);
}

// At 290 K the source changes nothing, bit for bit; at 0 K before noiseless
// stages there is no noise, and every figure that needs it says so.
TEST(LineupFigures, TheSourceTemperatureAt290KAnd0K) {
    // Reuses chains whose settings leave Tsrc out. Giving 290 K explicitly must take them to the
    // same bits, so the general formula may not bring in a rounding of its own at that
    // temperature.
    for (const FullChain& chain : full_chains) {
        SCOPED_TRACE(chain.name);
        const Figures before = lineup_figures(chain.stages, chain.settings, 10.0f);
        const Figures at_290 = lineup_figures(chain.stages, with_tsrc(chain.settings, 290.0f), 10.0f);
        EXPECT_EQ(bits_of(at_290.Pn), bits_of(before.Pn));
        EXPECT_EQ(bits_of(at_290.Sensitivity), bits_of(before.Sensitivity));
        EXPECT_EQ(bits_of(at_290.DR), bits_of(before.DR));
        for (std::size_t k = 0; k < chain.stages.size(); ++k)
            EXPECT_EQ(bits_of(at_290.stages[k].levels.Noise), bits_of(before.stages[k].levels.Noise));
    }
    // A noise figure of 0 dB adds nothing, so with the source at 0 K the system temperature is
    // exactly 0, and the noise power would need the logarithm of 0.
    const std::vector<Stage> perfect = {{"Amp", 10.0f, 0.0f, 0.0f}};
    const Figures none_at_all = lineup_figures(perfect, with_tsrc(settings(-40.0f, none_f, none_f), 0.0f), 10.0f);
    EXPECT_EQ(none_at_all.Tsys, 0.0f);
    // An optional used as a condition tells whether it holds a value, not whether that value is
    // nonzero, so this line checks for absence.
    EXPECT_FALSE(none_at_all.Pn || none_at_all.N0 || none_at_all.Sensitivity || none_at_all.DR);
    EXPECT_FALSE(none_at_all.stages[0].levels.Noise || none_at_all.stages[0].levels.SNRout);
    // Signal levels do not depend on noise and must survive: -40 + 10 = -30.
    EXPECT_EQ(none_at_all.stages[0].levels.Pout, -30.0f);
    EXPECT_EQ(none_at_all.failure, calc::no_system_noise);
    // The reasons are kept by figure name, and at throws when a name has none, so a figure left
    // empty without an explanation also fails the test.
    for (const char* name : {"Pn", "N0", "Sensitivity", "DR"}) EXPECT_EQ(none_at_all.missing.at(name), calc::no_system_noise);
    // A stage's reason goes on to name the figure by its path, with the stage counted from 1.
    EXPECT_EQ(none_at_all.stages[0].missing.at("SNRout"),
              std::string(calc::no_system_noise) + ", so lineup.1.SNRout has no value");
}

// An ADC that is not the last stage, with both forms of its noise, or with an
// SNR and no rate, or with no noise at all: the lineup says which stage.
TEST(LineupFigures, AnAdcOutOfPlaceOrWithoutItsNoiseIsNamed) {
    // Each row breaks one rule about ADC stages, and the message must give the right stage number:
    // the last two put an amplifier in front, so their ADC is stage 2.
    const struct {
        const char* name;
        std::vector<Stage> stages;
        const char* failure;
    } cases[] = {
        {"not last", {adc_stage(4.0f, -150.0f, none_f, none_f), {"Amp", 10.0f, 2.0f, none_f}},
         "Stage 1 is an ADC, and an ADC is only ever the last stage"},
        {"both forms", {adc_stage(4.0f, -150.0f, 70.0f, 100.0f)},
         "Stage 1, an ADC, has both an NSD and an ADCSNR: give one of them"},
        {"no rate", {{"Amp", 10.0f, 2.0f, none_f}, adc_stage(4.0f, none_f, 70.0f, none_f)},
         "Stage 2, an ADC, has its ADCSNR without its rate"},
        {"no noise", {{"Amp", 10.0f, 2.0f, none_f}, adc_stage(4.0f, none_f, none_f, 100.0f)},
         "Stage 2, an ADC, needs its NSD, or its ADCSNR and rate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lineup_figures(c.stages, 10.0f).failure, c.failure);
        // adc_fault reports the first three rows. An ADC with no noise given at all passes it, and
        // the message for that row comes from working out the figures. The name is compared as a
        // string_view so that the text counts and not the pointer.
        EXPECT_EQ(adc_fault(c.stages).empty(), std::string_view(c.name) == "no noise");
    }
}

// The figures a hand calculation gives for the receiver of the reference's
// first full chain, to the digits the page shows.
TEST(LineupFigures, AReceiverAsAHandCalculationGivesIt) {
    // Tied to the first entry of full_chains, so a row put in front of it would give this test a
    // different receiver.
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
    // Pin of -30 plus the gains so far: 15, then 13, 6 and 26 dB.
    const double Pout[] = {-15, -17, -24, -4};
    // The stage's own OP1dB less Pout: 18 + 15, 3 + 24 and 20 + 4. The filter has no OP1dB, so its
    // headroom must be empty and not merely large.
    const std::optional<double> headroom[] = {33, std::nullopt, 27, 24};
    const double IM3[] = {-85, -87, -76.7, -56.3};
    const double noise[] = {-117.5, -119.4, -125.9, -105.3};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE("stage " + std::to_string(k + 1));
        const calc::NodeLevels& levels = f.stages[k].levels;
        EXPECT_NEAR(*levels.Pout, Pout[k], 1e-6);
        // Presence is compared first, and the value is looked at just where one is expected. IM3
        // and Noise are expected at all four stages.
        EXPECT_EQ(levels.Headroom.has_value(), headroom[k].has_value());
        if (headroom[k]) {
            EXPECT_NEAR(*levels.Headroom, *headroom[k], 1e-6);
        }
        EXPECT_NEAR(*levels.IM3, IM3[k], 0.05);
        EXPECT_NEAR(*levels.Noise, noise[k], 0.05);
    }
}

// Holds the newer figures against relations that can be stated without the reference tool, one
// small chain for each relation.
TEST(LineupFigures, TextbookCrossChecksOfTheNewFigures) {
    // One stage: IP1dB = OP1dB - G + 1, and the chain's OP1dB is its own.
    const Figures one = lineup_figures({{"Amp", 20.0f, 3.0f, none_f, none_f, 10.0f}}, 10.0f);
    EXPECT_EQ(one.stages[0].stage_IP1dB, -9.0f);
    EXPECT_NEAR(*one.IP1dB, -9.0, 9.0 * decibel_offset);
    EXPECT_NEAR(*one.OP1dB, 10.0, 10.0 * decibel_offset);
    EXPECT_EQ(one.stages[0].p1db_share, 100.0f);

    // A passive stage at 290 K has NF = loss, to the 4.343 factor.
    for (const float loss : {0.5f, 2.0f, 6.0f, 20.0f}) {
        // Sweeps from a small loss to a large one, because the allowed error grows with the loss:
        // 0.00001 dB at 0.5 dB and 0.0004 dB at 20 dB.
        SCOPED_TRACE(loss);
        const Figures pad = lineup_figures({{"Pad", -loss, none_f, none_f}}, 10.0f);
        EXPECT_TRUE(pad.stages[0].passive);
        EXPECT_NEAR(*pad.stages[0].stage_NF, loss, loss * decibel_offset);
    }
    // With L = 2 (G = -3.0103 dB) at 150 K: F = 1 + 150/290, NF = 1.81 dB.
    const Figures cold = lineup_figures({{"Pad", -3.0103f, none_f, none_f}}, settings(none_f, none_f, 150.0f), 10.0f);
    // At another temperature the noise is no longer equal to the loss: the excess (L - 1) is
    // scaled by 150/290, which gives F = 1.517, or 1.81 dB.
    EXPECT_NEAR(*cold.stages[0].stage_NF, 1.81, 0.005);
    // A gain of exactly 0 dB is passive too: no loss, no noise.
    EXPECT_EQ(lineup_figures({{"Wire", 0.0f, none_f, none_f}}, 10.0f).stages[0].stage_NF, 0.0f);

    // A stage without an OP1dB leaves the running IP1dB as it was.
    const std::vector<Stage> lna{{"LNA", 15.0f, 1.2f, 5.0f, none_f, 18.0f}};
    // Neither added stage has an OP1dB, one being passive and the other an amplifier, so the
    // running value must pass through both at the same bits.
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
    // The two chains differ in the second stage's gain alone. With OIP3 held at 30, its IIP3 is 30
    // - 20 = 10 in the first and 30 - 10 = 20 in the second.
    const Figures f20 = lineup_figures(at20.stages, at20.settings, 10.0f);
    const Figures f10 = lineup_figures(at10.stages, at10.settings, 10.0f);
    EXPECT_EQ(f20.stages[1].stage_IIP3, 10.0f);
    EXPECT_EQ(f10.stages[1].stage_IIP3, 20.0f);

    // Without Pin there are no levels but the noise; the SNR defaults to 0.
    const Figures quiet = lineup_figures(at20.stages, 10.0f);
    // Noise at a stage's output needs no input signal, while Pout, IM3 and Headroom all start from
    // Pin.
    for (const StageFigures& s : quiet.stages) {
        EXPECT_TRUE(s.levels.Noise.has_value());
        EXPECT_FALSE(s.levels.Pout || s.levels.IM3 || s.levels.Headroom);
    }
    // Sensitivity is Pn plus the SNR asked for, so with no SNR given the two must agree to the
    // bit.
    EXPECT_EQ(bits_of(quiet.Sensitivity), bits_of(quiet.Pn));
}

// Sets the input level and the way in which the stages' distortion products are added. The SNR and
// Tphys are left out.
ChainSettings second_order(float Pin, calc::ImSum sum) {
    ChainSettings chain = settings(Pin, none_f, none_f);
    chain.IMsum = sum;
    return chain;
}

using calc::ImSum;

// Holds one lineup together with its summing rule, so that the same receiver can appear twice and
// show what the rule alone changes.
struct SecondOrderChain {
    const char* name;
    std::vector<Stage> stages;
    ChainSettings settings;
    // Per stage: its own IIP2 and OIP2 in use, the running IIP3 and its share,
    // the running IIP2 and its share, the levels IM3 and IM2; and whether its
    // levels are extrapolated.
    std::vector<std::pair<std::array<Bits, 8>, bool>> stage;
    // IIP3, OIP3, IIP2, OIP2, Pn, DR, DR2 of the chain (B = 10 kHz).
    std::array<Bits, 7> totals;
};

// python3 tools/expected_lineup.py (the second order)
const SecondOrderChain second_order_chains[] = {
    {"the receiver, coherent",
     {{"LNA", 15.0f, 1.0f, 5.0f, none_f, 18.0f, 40.0f}, {"filter", -2.0f, none_f, none_f},
      {"mixer", -7.0f, 7.0f, 10.0f, none_f, 3.0f, 55.0f}, {"IF", 20.0f, 3.0f, none_f, 35.0f, 20.0f}},
     second_order(-50.0f, ImSum::coherent),
     {
         {{0x42200000u, 0x425C0000u, 0x40A00000u, 0x414F95CCu, 0x42200000u, 0x425EECB6u, 0xC3110000u, 0xC2FA0000u}, false},  // 40.0, 55.0, 5.0, 12.97407, 40.0, 55.73116, -145.0, -125.0
         {{none, none, 0x40A00000u, none, 0x42200000u, none, 0xC3130000u, 0xC2FE0000u}, false},  // -, -, 5.0, -, 40.0, -, -147.0, -127.0
         {{0x425C0000u, 0x42400000u, 0xC068E412u, 0x42A3B8C2u, 0x420BB017u, 0x4231134Au, 0xC308B8DFu, 0xC300EC06u}, false},  // 55.0, 48.0, -3.63892, 81.86086, 34.92196, 44.26884, -136.7222, -128.922
         {{none, none, 0xC077A195u, 0x40A54843u, 0x420BB017u, none, 0xC2E885E6u, 0xC2D9D80Cu}, false},  // -, -, -3.869237, 5.165071, 34.92196, -, -116.2615, -108.922
     },
     {0xC077A195u, 0x41B10BCDu, 0x420BB017u, 0x4273B017u, 0xC3039F93u, 0x42AA56BCu, 0x42A68B99u}},  // -3.869237, 22.13076, 34.92196, 60.92196, -131.6233, 85.1694, 83.27265
    {"the receiver, power sum",
     {{"LNA", 15.0f, 1.0f, 5.0f, none_f, 18.0f, 40.0f}, {"filter", -2.0f, none_f, none_f},
      {"mixer", -7.0f, 7.0f, 10.0f, none_f, 3.0f, 55.0f}, {"IF", 20.0f, 3.0f, none_f, 35.0f, 20.0f}},
     second_order(-50.0f, ImSum::power),
     {
         {{0x42200000u, 0x425C0000u, 0x40A00000u, 0x401C3703u, 0x42200000u, 0x42754136u, 0xC3110000u, 0xC2FA0000u}, false},  // 40.0, 55.0, 5.0, 2.440858, 40.0, 61.31368, -145.0, -125.0
         {{none, none, 0x40A00000u, none, 0x42200000u, none, 0xC3130000u, 0xC2FE0000u}, false},  // -, -, 5.0, -, 40.0, -, -147.0, -127.0
         {{0x425C0000u, 0x42400000u, 0xC04372A0u, 0x42C25837u, 0x42178096u, 0x421ABECAu, 0xC309E46Bu, 0xC303E026u}, false},  // 55.0, 48.0, -3.053871, 97.17229, 37.87557, 38.68632, -137.8923, -131.8756
         {{none, none, 0xC043FC86u, 0x3EC6112Fu, 0x42178096u, none, 0xC2EBC038u, 0xC2DFC04Bu}, false},  // -, -, -3.062288, 0.3868499, 37.87557, -, -117.8754, -111.8756
     },
     {0xC043FC86u, 0x41B7806Fu, 0x42178096u, 0x427F8096u, 0xC3039F93u, 0x42AB6A2Cu, 0x42A97FB8u}},  // -3.062288, 22.93771, 37.87557, 63.87557, -131.6233, 85.70737, 84.74945
    {"the receiver at Pin -5",
     {{"LNA", 15.0f, 1.0f, 5.0f, none_f, 18.0f, 40.0f}, {"filter", -2.0f, none_f, none_f},
      {"mixer", -7.0f, 7.0f, 10.0f, none_f, 3.0f, 55.0f}, {"IF", 20.0f, 3.0f, none_f, 35.0f, 20.0f}},
     second_order(-5.0f, ImSum::coherent),
     {
         {{0x42200000u, 0x425C0000u, 0x40A00000u, 0x414F95CCu, 0x42200000u, 0x425EECB6u, 0xC1200000u, 0xC20C0000u}, false},  // 40.0, 55.0, 5.0, 12.97407, 40.0, 55.73116, -10.0, -35.0
         {{none, none, 0x40A00000u, none, 0x42200000u, none, 0xC1400000u, 0xC2140000u}, false},  // -, -, 5.0, -, 40.0, -, -12.0, -37.0
         {{0x425C0000u, 0x42400000u, 0xC068E412u, 0x42A3B8C2u, 0x420BB017u, 0x4231134Au, 0xBFDC6FB8u, 0xC21BB017u}, false},  // 55.0, 48.0, -3.63892, 81.86086, 34.92196, 44.26884, -1.722159, -38.92196
         {{none, none, 0xC077A195u, 0x40A54843u, 0x420BB017u, none, 0x4195E866u, 0xC197602Eu}, true},  // -, -, -3.869237, 5.165071, 34.92196, -, 18.73848, -18.92196
     },
     {0xC077A195u, 0x41B10BCDu, 0x420BB017u, 0x4273B017u, 0xC3039F93u, 0x42AA56BCu, 0x42A68B99u}},  // -3.869237, 22.13076, 34.92196, 60.92196, -131.6233, 85.1694, 83.27265
    {"an OIP2 stage after an LNA, power sum",
     {{"LNA", 12.0f, 1.5f, 0.0f, none_f, 10.0f, 35.0f},
      {"Amp", 20.0f, 4.0f, none_f, 30.0f, 15.0f, none_f, 60.0f}},
     second_order(-40.0f, ImSum::power),
     {
         {{0x420C0000u, 0x423C0000u, 0x00000000u, 0x41E3CC3Du, 0x420C0000u, 0x418511EDu, 0xC2D80000u, 0xC2CE0000u}, false},  // 35.0, 47.0, 0.0, 28.47473, 35.0, 16.63375, -108.0, -103.0
         {{0x42200000u, 0x42700000u, 0xC02E92ADu, 0x428F0CF1u, 0x41D9ADE1u, 0x42A6BB85u, 0xC2A516D5u, 0xC2966B78u}, false},  // 40.0, 60.0, -2.727702, 71.52528, 27.2099, 83.36625, -82.54459, -75.2099
     },
     {0xC02E92ADu, 0x41EA2DAAu, 0x41D9ADE1u, 0x426CD6F0u, 0xC3043758u, 0x42ACA6BCu, 0x429F6D14u}},  // -2.727702, 29.2723, 27.2099, 59.2099, -132.2162, 86.32565, 79.71304
    {"the IF amplifier alone by its OIP2",
     {{"IF", 20.0f, 3.0f, none_f, 35.0f, 20.0f, none_f, 62.0f}},
     settings(-30.0f, none_f, none_f),
     {
         {{0x42280000u, 0x42780000u, 0x41700000u, 0x42C80000u, 0x42280000u, 0x42C80000u, 0xC2C80000u, 0xC2A40000u}, false},  // 42.0, 62.0, 15.0, 100.0, 42.0, 100.0, -100.0, -82.0
     },
     {0x41700000u, 0x420C0000u, 0x42280000u, 0x42780000u, 0xC3030000u, 0x42C2AAABu, 0x42AD0000u}},  // 15.0, 35.0, 42.0, 62.0, -131.0, 97.33334, 86.5
};

// The rule decides how the stages combine. For IIP2 the receiver's terms are 0.01 and 0.00794 as
// amplitudes. Added coherently they make 0.01794, or 34.92 dBm. Added as powers they make
// 1.631E-4, or 37.88 dBm.
TEST(LineupFigures, SecondOrderAndTheImSumMatchTheReference) {
    for (const SecondOrderChain& chain : second_order_chains) {
        SCOPED_TRACE(chain.name);
        const Figures figures = lineup_figures(chain.stages, chain.settings, 10.0f);
        EXPECT_EQ(figures.failure, "");
        ASSERT_EQ(figures.stages.size(), chain.stage.size());
        for (std::size_t k = 0; k < chain.stage.size(); ++k) {
            SCOPED_TRACE("stage " + std::to_string(k + 1));
            const StageFigures& s = figures.stages[k];
            // At the LNA of the first chain Pout is -50 + 15 = -35, so IM3 is 3 times -35 less 2
            // times 20 = -145, and IM2 is 2 times -35 less 55 = -125. A stage given by OIP2 must
            // show both values: an OIP2 of 62 at 20 dB gain is an IIP2 of 42.
            const std::array<Bits, 8> got{bits_of(s.stage_IIP2), bits_of(s.stage_OIP2), bits_of(s.IIP3),
                                          bits_of(s.ip3_share),  bits_of(s.IIP2),       bits_of(s.ip2_share),
                                          bits_of(s.levels.IM3), bits_of(s.levels.IM2)};
            EXPECT_EQ(got, chain.stage[k].first);
            // With Pin at -5 the IF stage would put out 21 dBm against an OP1dB of 20 and is
            // marked. The stages before it stay below theirs, the mixer at 1 against 3, and are
            // not.
            EXPECT_EQ(s.extrapolated, chain.stage[k].second);
        }
        // The amplifier alone shows both dynamic ranges with Pn at -131: DR is two thirds of (15 +
        // 131) = 97.33, and DR2 is half of (42 + 131) = 86.5.
        const std::array<Bits, 7> totals{bits_of(figures.IIP3), bits_of(figures.OIP3), bits_of(figures.IIP2),
                                         bits_of(figures.OIP2), bits_of(figures.Pn),   bits_of(figures.DR),
                                         bits_of(figures.DR2)};
        EXPECT_EQ(totals, chain.totals);
    }
}

// The receiver worked by hand: the figures to 0.01 dB, coherent and as a
// power sum, and the lineup's exact decibels on a stage's own figures.
TEST(LineupFigures, TheSecondOrderReceiverAsAHandCalculationGivesIt) {
    // Entries 0 and 1 of the table are the same stages and the same Pin with different sums, and
    // this test depends on that order.
    const SecondOrderChain& coherent = second_order_chains[0];
    const Figures f = lineup_figures(coherent.stages, coherent.settings, 10.0f);
    EXPECT_NEAR(*f.IIP3, -3.869, 0.01);
    EXPECT_NEAR(*f.OIP3, 22.131, 0.01);
    EXPECT_NEAR(*f.IIP2, 34.922, 0.01);
    EXPECT_NEAR(*f.OIP2, 60.922, 0.01);
    EXPECT_NEAR(*f.stages[2].IIP2, 34.922, 0.01);
    EXPECT_NEAR(*f.stages[2].levels.IM2, -128.92, 0.01);
    EXPECT_NEAR(*f.stages[3].levels.IM3, -116.26, 0.01);
    EXPECT_NEAR(*f.stages[3].levels.IM2, -108.92, 0.01);
    EXPECT_NEAR(*f.NF, 2.377, 0.01);
    EXPECT_NEAR(*f.Pn, -131.62, 0.01);
    EXPECT_NEAR(*f.DR, 85.17, 0.01);
    EXPECT_NEAR(*f.DR2, 83.27, 0.01);
    // 10 lg of 10^(x/10) gives x back: the first stage's running figures
    // are its own.
    EXPECT_EQ(f.stages[0].NF, 1.0f);
    // Exact equality, unlike the tolerance in the one-stage test: for these inputs the way to a
    // ratio and back returns the same float.
    EXPECT_EQ(f.stages[0].IIP3, 5.0f);
    EXPECT_EQ(f.stages[0].IIP2, 40.0f);

    const SecondOrderChain& power = second_order_chains[1];
    const Figures p = lineup_figures(power.stages, power.settings, 10.0f);
    EXPECT_NEAR(*p.IIP3, -3.062, 0.01);
    EXPECT_NEAR(*p.IIP2, 37.876, 0.01);
    // Two stages of OIP3 30 and 40 dBm, G 10 and 20 dB.
    const std::vector<Stage> pair{{"", 10.0f, 1.0f, none_f, 30.0f}, {"", 20.0f, 1.0f, none_f, 40.0f}};
    // Both stages have an IIP3 of 20 dBm, and the second sits behind 10 dB, so the terms are 0.01
    // and 0.1. Their sum 0.11 gives 9.586. The root of their squared sum, 0.1005, gives 9.978,
    // within the tolerance of the next line.
    EXPECT_NEAR(*lineup_figures(pair, second_order(-50.0f, ImSum::coherent), 10.0f).IIP3, 9.586, 0.001);
    EXPECT_NEAR(*lineup_figures(pair, second_order(-50.0f, ImSum::power), 10.0f).IIP3, 9.979, 0.001);
}

// A stage without an NF is taken as passive when it has no gain, but one with gain cannot derive
// its noise from a loss. The lineup then names the stage and drops the noise figures from there
// on, while gain, intercepts and signal levels go on to the end.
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
        // Empty even for the first stage, whose running NF is known, because a share is a part of
        // the whole chain's noise and that total is missing.
        EXPECT_FALSE(f.stages[k].noise_share.has_value());
        if (k > 0) {
            EXPECT_FALSE(f.stages[k].NF.has_value());
            EXPECT_FALSE(f.stages[k].levels.Noise.has_value());
        }
        EXPECT_TRUE(f.stages[k].levels.Pout.has_value()) << "levels that need no NF stay";
    }
    // All of these rest on the chain's noise, so none may show a value worked out from the stages
    // before the gap.
    EXPECT_FALSE(f.NF || f.T || f.Pn || f.DR || f.Sensitivity);
    EXPECT_TRUE(f.G && f.IIP3 && f.OIP3);
}

// Failures in deriving a stage's own figures, worded "of stage" where a running total says "at
// stage", and a failure in the levels.
TEST(LineupFigures, FailuresOfTheNewFigures) {
    struct Case {
        const char* name;
        std::vector<Stage> stages;
        ChainSettings settings;
        const char* failure;
    };
    // The values sit at or just past a limit: Tphys at exactly 0, a loss of 10 to the 5000, an
    // OIP3 of 3E+38 less a gain of -3E+38, and a Pin and a gain whose sum is 6E+38.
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

// The page's figures, worked out without the reasons for the empty ones:
// every figure and the failure the same bits, no reason kept.
TEST(LineupFigures, LeavingOutTheReasonsChangesNoFigure) {
    // Has no NF, since the noise comes from the Adc set on the next line, and carries an IIP3 so
    // that the ADC takes part in the intercept figures too.
    Stage adc{"ADC", 0.0f, std::nullopt, 20.0f};
    adc.adc = Adc{-2.0f, std::nullopt, 70.0f, 100.0f};
    ChainSettings set;
    set.Pin = -40.0f;
    set.SNR = 10.0f;
    set.Tsrc = 50.0f;
    // An empty lineup, a working receiver that ends in the ADC, and one whose first stage is an
    // amplifier without an NF. The last leaves many figures empty, which is where the two ways of
    // working could differ.
    const std::vector<std::pair<std::vector<Stage>, ChainSettings>> lineups = {
        {{}, {}},
        {{{"LNA", 15.0f, 1.5f, 5.0f, std::nullopt, 18.0f, 40.0f}, {"pad", -6.0f, std::nullopt, std::nullopt},
          {"amp", 20.0f, 5.0f, std::nullopt, 38.0f, 24.0f}, adc},
         set},
        {{{"amp", 20.0f, std::nullopt, std::nullopt}, {"mixer", -7.0f, 7.0f, 15.0f}}, set},
    };
    for (const auto& [stages, settings] : lineups) {
        // A bandwidth of 0 leaves figures that need it without a value, so each lineup is compared
        // with and without that gap.
        for (const float B : {0.0f, 10.0f}) {
            const Figures kept = lineup_figures(stages, settings, B);
            const Figures left_out = lineup_figures(stages, settings, B, Reasons::left_out);
            // The failure line is not among the reasons that may be left out and must read the
            // same either way.
            EXPECT_EQ(left_out.failure, kept.failure);
            EXPECT_TRUE(left_out.missing.empty());
            ASSERT_EQ(left_out.stages.size(), stages.size());
            // Walks the program's own table of figures, so a figure added there is compared here
            // without a change to this test.
            for (const LineupFigure& figure : lineup_figure_table) {
                // A figure of a stage is compared once for each stage, which is not at all for the
                // empty lineup. Any other figure is compared once, with k at 0.
                const std::size_t count = figure.reach == Reach::stage ? stages.size() : 1;
                for (std::size_t k = 0; k < count; ++k) {
                    EXPECT_EQ(bits_of(figure_value(figure, stages, left_out, k)),
                              bits_of(figure_value(figure, stages, kept, k)))
                        << figure_path(figure, k) << " with " << stages.size() << " stages, B " << B;
                }
            }
            for (std::size_t k = 0; k < stages.size(); ++k) {
                // Reasons are kept per stage as well as for the chain, so both places must be
                // empty. The flags extrapolated and passive are results, not reasons, and have to
                // match.
                EXPECT_TRUE(left_out.stages[k].missing.empty());
                EXPECT_EQ(left_out.stages[k].extrapolated, kept.stages[k].extrapolated);
                EXPECT_EQ(left_out.stages[k].passive, kept.stages[k].passive);
            }
        }
    }
}

}  // namespace
}  // namespace noimd::lineup
