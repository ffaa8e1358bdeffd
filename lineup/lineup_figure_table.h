#pragma once
// The lineup's figures, one row each: every stage input as in use, every
// per-stage result, every chain figure and chain setting, with its one name,
// its unit, the page's label and number template, and how it is reached (one
// per stage or one for the chain). The page, the JSON, the CSV, --get and the
// manual page all name a figure as its row does:
//   - a stage's own inputs keep their names (G, NF, IIP3, OIP3, OP1dB, IP1dB,
//     IIP2, OIP2);
//   - the running figures at a stage's output take "run" (Grun, NFrun, ...);
//   - the shares take "share" (NFshare, IP3share, P1dBshare, IP2share);
//   - the levels keep theirs (Pout, Noise, IM3, IM2, Headroom).
// The CSV column is the name with its unit ("IIP3run_dBm"); --get reaches a
// stage figure as "lineup.K.NAME" and a chain figure as "lineup.NAME".
// A new per-stage result is its formula and one row here.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lineup/lineup.h"

namespace noimd::lineup {

// How a figure is reached: one value per stage, or one for the chain.
enum class Reach { stage, chain };

// Where a stage figure sits in a stage's JSON object: among the stage's own
// members, under "output" (at the stage's output) or under "shares".
enum class StageGroup { own, output, shares };

struct LineupFigure {
    std::string_view name;
    std::string_view unit;
    Reach reach;
    StageGroup group;  // a stage figure's place in its JSON object
    // The page: a stage figure's column heading and bare digit field, or a
    // chain figure's labelled template ("NF   =#####.## dB"); empty for one
    // the page shows by other means.
    std::string_view label;
    std::string_view number_template;
    // Exactly one of these, as `reach` says. A formula here may raise
    // RunFailure: figure_value then gives none and missing_reason its words.
    std::optional<float> (*stage_value)(const Stage&, const StageFigures&) = nullptr;
    std::optional<float> (*chain_value)(const Figures&) = nullptr;
    // A stage input the user gives (a field of the page, a key of --stage):
    // stores a value given for it. None for a figure that is worked out.
    void (*enter)(Stage&, float) = nullptr;
    // The key of --stage for an input whose key is not its name in lower
    // case (an ADC's "adc=FS", "snr=ADCSNR"); empty for the others.
    std::string_view key = {};
};

namespace figure_rows {

using V = std::optional<float>;
constexpr LineupFigure stage_figure(std::string_view name, std::string_view unit, StageGroup group,
                                    std::string_view label, std::string_view number_template,
                                    V (*value)(const Stage&, const StageFigures&)) {
    return {name, unit, Reach::stage, group, label, number_template, value, nullptr};
}
// A stage input the user gives, shown as in use.
constexpr LineupFigure stage_input(std::string_view name, std::string_view unit, std::string_view number_template,
                                   V (*value)(const Stage&, const StageFigures&), void (*enter)(Stage&, float)) {
    return {name, unit, Reach::stage, StageGroup::own, name, number_template, value, nullptr, enter};
}
// An ADC's input, its --stage key given.
constexpr LineupFigure adc_input(std::string_view name, std::string_view unit, std::string_view key,
                                 std::string_view number_template, V (*value)(const Stage&, const StageFigures&),
                                 void (*enter)(Stage&, float)) {
    return {name, unit, Reach::stage, StageGroup::own, name, number_template, value, nullptr, enter, key};
}
// The ADC of a stage, made one (G 0) if it was not.
inline Adc& adc_of(Stage& stage) {
    if (!stage.adc) make_adc(stage, 0.0f);
    return *stage.adc;
}
constexpr LineupFigure chain_figure(std::string_view name, std::string_view unit, std::string_view label,
                                    V (*value)(const Figures&)) {
    return {name, unit, Reach::chain, StageGroup::own, label, {}, nullptr, value};
}
using S = const Stage&;
using F = const StageFigures&;
using C = const Figures&;
constexpr StageGroup own = StageGroup::own;
constexpr StageGroup output = StageGroup::output;
constexpr StageGroup shares = StageGroup::shares;

}  // namespace figure_rows

// In the order of the JSON's members and the CSV's columns: the stages'
// inputs as in use, their results, then the chain's figures and settings.
inline constexpr LineupFigure lineup_figure_table[] = {
    // A stage's inputs as in use: the NF derived for a passive stage, the IIP3
    // and OIP3 whichever was entered and the other from it, IP1dB = OP1dB - G + 1.
    figure_rows::stage_input("G", "dB", "###.##", [](figure_rows::S s, figure_rows::F) -> figure_rows::V { return s.G; },
                             [](Stage& s, float v) { s.G = v; }),
    figure_rows::stage_input("NF", "dB", "###.##", [](figure_rows::S, figure_rows::F f) { return f.stage_NF; },
                             [](Stage& s, float v) { s.NF = v; }),
    figure_rows::stage_input("IIP3", "dBm", "###.#", [](figure_rows::S, figure_rows::F f) { return f.stage_IIP3; },
                             [](Stage& s, float v) { s.IIP3 = v; }),
    figure_rows::stage_input("OIP3", "dBm", "###.#", [](figure_rows::S, figure_rows::F f) { return f.stage_OIP3; },
                             [](Stage& s, float v) { s.OIP3 = v; }),
    figure_rows::stage_input("OP1dB", "dBm", "###.#", [](figure_rows::S s, figure_rows::F) { return s.OP1dB; },
                             [](Stage& s, float v) { s.OP1dB = v; }),
    figure_rows::stage_figure("IP1dB", "dBm", figure_rows::own, "IP1dB", "###.#",
                              [](figure_rows::S, figure_rows::F f) { return f.stage_IP1dB; }),
    // At the stage's output, referred to the chain input.
    figure_rows::stage_figure("Grun", "dB", figure_rows::output, "G", "###.#",
                              [](figure_rows::S, figure_rows::F f) { return f.G; }),
    figure_rows::stage_figure("NFrun", "dB", figure_rows::output, "NF", "##.##",
                              [](figure_rows::S, figure_rows::F f) { return f.NF; }),
    figure_rows::stage_figure("IIP3run", "dBm", figure_rows::output, "IIP3", "###.#",
                              [](figure_rows::S, figure_rows::F f) { return f.IIP3; }),
    figure_rows::stage_figure("IP1dBrun", "dBm", figure_rows::output, "IP1dB", "###.#",
                              [](figure_rows::S, figure_rows::F f) { return f.IP1dB; }),
    // The levels at the stage's output.
    figure_rows::stage_figure("Pout", "dBm", figure_rows::output, "Pout", "####.#",
                              [](figure_rows::S, figure_rows::F f) { return f.levels.Pout; }),
    figure_rows::stage_figure("Noise", "dBm", figure_rows::output, "Noise", "####.#",
                              [](figure_rows::S, figure_rows::F f) { return f.levels.Noise; }),
    figure_rows::stage_figure("IM3", "dBm", figure_rows::output, "IM3", "####.#",
                              [](figure_rows::S, figure_rows::F f) { return f.levels.IM3; }),
    figure_rows::stage_figure("Headroom", "dB", figure_rows::output, "Headroom", "####.#",
                              [](figure_rows::S, figure_rows::F f) { return f.levels.Headroom; }),
    // The stage's shares of the chain's excess noise factor, 1/IIP3 and 1/IP1dB.
    figure_rows::stage_figure("NFshare", "%", figure_rows::shares, "NF", "###.#",
                              [](figure_rows::S, figure_rows::F f) { return f.noise_share; }),
    figure_rows::stage_figure("IP3share", "%", figure_rows::shares, "IP3", "###.#",
                              [](figure_rows::S, figure_rows::F f) { return f.ip3_share; }),
    figure_rows::stage_figure("P1dBshare", "%", figure_rows::shares, "P1dB", "###.#",
                              [](figure_rows::S, figure_rows::F f) { return f.p1db_share; }),
    // The second order, after the figures above so that their CSV columns
    // stay where they were: the IIP2 and OIP2 in use (whichever was entered
    // and the other from it), the running IIP2, the IM2 level at the stage's
    // output and the stage's share of the chain's second-order sum.
    figure_rows::stage_input("IIP2", "dBm", "###.#", [](figure_rows::S, figure_rows::F f) { return f.stage_IIP2; },
                             [](Stage& s, float v) { s.IIP2 = v; }),
    figure_rows::stage_input("OIP2", "dBm", "###.#", [](figure_rows::S, figure_rows::F f) { return f.stage_OIP2; },
                             [](Stage& s, float v) { s.OIP2 = v; }),
    figure_rows::stage_figure("IIP2run", "dBm", figure_rows::output, "IIP2", "###.#",
                              [](figure_rows::S, figure_rows::F f) { return f.IIP2; }),
    figure_rows::stage_figure("IM2", "dBm", figure_rows::output, "IM2", "####.#",
                              [](figure_rows::S, figure_rows::F f) { return f.levels.IM2; }),
    figure_rows::stage_figure("IP2share", "%", figure_rows::shares, "IP2", "###.#",
                              [](figure_rows::S, figure_rows::F f) { return f.ip2_share; }),
    // An ADC's inputs, on the last stage only: its full scale, its noise as
    // NSD or as ADCSNR over the Nyquist band of its rate (each form as typed,
    // the other from it when the rate is known).
    figure_rows::adc_input("FS", "dBm", "adc", "###.#",
                           [](figure_rows::S s, figure_rows::F) -> figure_rows::V {
                               return s.adc ? figure_rows::V(s.adc->FS) : std::nullopt;
                           },
                           [](Stage& s, float v) { make_adc(s, v); }),
    figure_rows::adc_input("NSD", "dBFS/Hz", "nsd", "####.#",
                           [](figure_rows::S, figure_rows::F f) { return f.stage_NSD; },
                           [](Stage& s, float v) { figure_rows::adc_of(s).NSD = v; }),
    figure_rows::adc_input("ADCSNR", "dBFS", "snr", "###.#",
                           [](figure_rows::S, figure_rows::F f) { return f.stage_ADCSNR; },
                           [](Stage& s, float v) { figure_rows::adc_of(s).ADCSNR = v; }),
    figure_rows::adc_input("rate", "MS/s", "rate", "#####.#",
                           [](figure_rows::S s, figure_rows::F) { return s.adc ? s.adc->rate : std::nullopt; },
                           [](Stage& s, float v) { figure_rows::adc_of(s).rate = v; }),
    // The SNR at the stage's output for Pin, and an ADC's level of one tone
    // against its full scale.
    figure_rows::stage_figure("SNRout", "dB", figure_rows::output, "SNR", "###.#",
                              [](figure_rows::S, figure_rows::F f) { return f.levels.SNRout; }),
    figure_rows::stage_figure("dBFS", "dBFS", figure_rows::output, "dBFS", "####.#",
                              [](figure_rows::S, figure_rows::F f) { return f.levels.dBFS; }),

    figure_rows::chain_figure("G", "dB", "G    =#####.## dB", [](figure_rows::C c) { return c.G; }),
    figure_rows::chain_figure("NF", "dB", "NF   =#####.## dB", [](figure_rows::C c) { return c.NF; }),
    figure_rows::chain_figure("T", "K", "T    =######.# K ", [](figure_rows::C c) { return c.T; }),
    figure_rows::chain_figure("IIP3", "dBm", "IIP3 =#####.# dBm", [](figure_rows::C c) { return c.IIP3; }),
    figure_rows::chain_figure("OIP3", "dBm", "OIP3 =#####.# dBm", [](figure_rows::C c) { return c.OIP3; }),
    figure_rows::chain_figure("IIP2", "dBm", "IIP2 =#####.# dBm", [](figure_rows::C c) { return c.IIP2; }),
    figure_rows::chain_figure("OIP2", "dBm", "OIP2 =#####.# dBm", [](figure_rows::C c) { return c.OIP2; }),
    figure_rows::chain_figure("Pn", "dBm", "Pn  =#####.# dBm", [](figure_rows::C c) { return c.Pn; }),
    figure_rows::chain_figure("DR", "dB", "DR  =#####.# dB", [](figure_rows::C c) { return c.DR; }),
    figure_rows::chain_figure("DR2", "dB", "DR2  =#####.# dB", [](figure_rows::C c) { return c.DR2; }),
    figure_rows::chain_figure("IP1dB", "dBm", "IP1dB=#####.# dBm", [](figure_rows::C c) { return c.IP1dB; }),
    figure_rows::chain_figure("OP1dB", "dBm", "OP1dB=#####.# dBm", [](figure_rows::C c) { return c.OP1dB; }),
    figure_rows::chain_figure("Sensitivity", "dBm", "Sens=#####.# dBm",
                              [](figure_rows::C c) { return c.Sensitivity; }),
    // The bandwidth of Pn, DR, the sensitivity and the noise at each node.
    figure_rows::chain_figure("B", "kHz", "B   =####.### kHz",
                              [](figure_rows::C c) -> figure_rows::V { return c.B; }),
    // The system temperature Tsrc + T, and the noise density of Pn.
    figure_rows::chain_figure("Tsys", "K", "Tsys =######.# K ", [](figure_rows::C c) { return c.Tsys; }),
    figure_rows::chain_figure("N0", "dBm/Hz", "N0  =#####.# dBm/Hz", [](figure_rows::C c) { return c.N0; }),
    // The settings: Pin only when set; SNR, Tphys and Tsrc as in use (0 dB,
    // 290 K and 290 K unless set).
    figure_rows::chain_figure("Pin", "dBm", "####.#", [](figure_rows::C c) { return c.settings.Pin; }),
    figure_rows::chain_figure("SNR", "dB", "####.#",
                              [](figure_rows::C c) -> figure_rows::V { return c.settings.snr(); }),
    figure_rows::chain_figure("Tphys", "K", "####.#",
                              [](figure_rows::C c) -> figure_rows::V { return c.settings.tphys(); }),
    figure_rows::chain_figure("Tsrc", "K", "####.#",
                              [](figure_rows::C c) -> figure_rows::V { return c.settings.tsrc(); }),
};

// The row of that name and reach; a name not in the table stops the build
// where it is used in a constant expression.
constexpr const LineupFigure& lineup_figure(std::string_view name, Reach reach) {
    for (const LineupFigure& figure : lineup_figure_table) {
        if (figure.name == name && figure.reach == reach) return figure;
    }
    throw "not a lineup figure";
}
constexpr const LineupFigure& stage_figure(std::string_view name) { return lineup_figure(name, Reach::stage); }
constexpr const LineupFigure& chain_figure(std::string_view name) { return lineup_figure(name, Reach::chain); }

// The value of a figure: of stage `k` (from 0) for a stage figure, of the
// chain for a chain figure (k unused). None when it has no value. Read the
// rows' values through this, never by their functions.
std::optional<float> figure_value(const LineupFigure& figure, const std::vector<Stage>& stages,
                                  const Figures& figures, std::size_t k = 0);

// Why the figure has no value, as it was kept when the figures were
// computed ("stage 2 has no OP1dB"); the first failure of the lineup when
// none was kept for it.
std::string missing_reason(const LineupFigure& figure, const std::vector<Stage>& stages, const Figures& figures,
                           std::size_t k = 0);

// "lineup.NF" for a chain figure, "lineup.3.IIP3run" for stage 3's (k from 0).
std::string figure_path(const LineupFigure& figure, std::size_t k = 0);

// The CSV's column name: the name and its unit, "IIP3run_dBm".
std::string csv_column(const LineupFigure& figure);

}  // namespace noimd::lineup
