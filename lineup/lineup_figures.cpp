#include <bit>
#include <string_view>

#include "calc/formulas/noise_floor.h"
#include "calc/formulas/noise_temperature.h"
#include "calc/formulas/two_tone.h"
#include "failure/run_failure.h"
#include "lineup/lineup.h"

namespace noimd::lineup {

bool same_stages(const std::vector<Stage>& a, const std::vector<Stage>& b) {
    if (a.size() != b.size()) return false;
    const auto same = [](float x, float y) { return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y); };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || !same(a[i].G, b[i].G) || !same(a[i].NF, b[i].NF)) return false;
        if (a[i].IIP3.has_value() != b[i].IIP3.has_value()) return false;
        if (a[i].IIP3 && !same(*a[i].IIP3, *b[i].IIP3)) return false;
    }
    return true;
}

bool acceptable_name(std::string_view name) {
    if (name.size() > name_limit) return false;
    for (char c : name) {
        if (c < 32 || c > 126) return false;
    }
    return true;
}

namespace {

using calc::CascadeStageResults;
using Member = std::optional<float> CascadeStageResults::*;

// The first failure is the one the status row names.
void note(Figures& figures, const std::string& what, const RunFailure& failure) {
    if (figures.failure.empty()) figures.failure = what + " cannot be computed: " + failure.what();
}

// Which running total failed: the first stage whose value stayed empty (the
// IIP3 only from the first stage that has one); none when the shares failed.
std::string failed_at(const Figures& figures, const std::vector<Stage>& stages, Member member,
                      const char* label) {
    bool due = member != &CascadeStageResults::IIP3;
    for (std::size_t k = 0; k < stages.size(); ++k) {
        if (stages[k].IIP3) due = true;
        if (due && !(figures.stages[k].*member)) return std::string(label) + " at stage " + std::to_string(k + 1);
    }
    return std::string(label) + " shares";
}

template <typename Compute>
void run_chain(Figures& figures, const std::vector<Stage>& stages, Member member, const char* label,
               Compute compute) {
    try {
        compute();
    } catch (const RunFailure& failure) {
        note(figures, failed_at(figures, stages, member, label), failure);
    }
}

template <typename Compute>
void run_total(Figures& figures, std::optional<float>& total, const char* label, Compute compute) {
    try {
        total = compute();
    } catch (const RunFailure& failure) {
        note(figures, label, failure);
    }
}

}  // namespace

Figures lineup_figures(const std::vector<Stage>& stages, float B) {
    Figures figures;
    figures.stages.resize(stages.size());
    std::vector<calc::CascadeStage> chain;
    for (const Stage& stage : stages) chain.push_back({stage.G, stage.NF, stage.IIP3});

    run_chain(figures, stages, &CascadeStageResults::G, "G",
              [&] { calc::cascade_gain_compute(chain, figures.stages); });
    run_chain(figures, stages, &CascadeStageResults::NF, "NF",
              [&] { calc::cascade_noise_compute(chain, figures.stages); });
    run_chain(figures, stages, &CascadeStageResults::IIP3, "IIP3",
              [&] { calc::cascade_ip3_compute(chain, figures.stages); });
    if (stages.empty()) return figures;

    const CascadeStageResults& last = figures.stages.back();
    figures.G = last.G;
    figures.NF = last.NF;
    figures.IIP3 = last.IIP3;
    if (figures.NF) run_total(figures, figures.T, "T", [&] { return calc::nf_to_t(*figures.NF); });
    if (figures.IIP3 && figures.G) {
        run_total(figures, figures.OIP3, "OIP3", [&] { return calc::output_ip3_of(*figures.IIP3, *figures.G); });
    }
    if (figures.NF) {
        if (B > 0.0f) {
            run_total(figures, figures.Pn, "Pn", [&] { return calc::noise_floor_of(B, *figures.NF); });
        } else if (figures.failure.empty()) {
            figures.failure = "Pn and DR need a bandwidth B above 0 in panel 2";
        }
    }
    if (figures.IIP3 && figures.Pn) {
        run_total(figures, figures.DR, "DR", [&] {
            float DR = 0.0f;
            calc::dynamic_range_of(*figures.IIP3, *figures.Pn, DR);
            return DR;
        });
    }
    return figures;
}

}  // namespace noimd::lineup
