#include "calc/formulas/lineup_cascade.h"

#include <cstddef>
#include <vector>

#include "calc/formulas/float_ops.h"

namespace noimd::calc {

namespace {

constexpr float percent = 100.0f;

long double ratio_of(float decibels) { return power(10.0f, decibels / 10.0L); }

// The linear gain in front of stage k, from the stored running gain of the
// stage before it. Without that gain (its store failed) nothing after it can
// be referred to the input.
long double gain_before(std::span<const CascadeStageResults> results, std::size_t k) {
    if (k == 0) return 1.0L;
    const std::optional<float>& before = results[k - 1].G;
    if (!before) throw CalculationError("the gain before this stage is outside the single range");
    return ratio_of(*before);
}

}  // namespace

void cascade_gain_compute(std::span<const CascadeStage> stages,
                          std::span<CascadeStageResults> results) {
    long double sum = 0.0L;
    for (std::size_t k = 0; k < stages.size(); ++k) {
        sum += stages[k].G;
        results[k].G = to_single(sum);
    }
}

void cascade_noise_compute(std::span<const CascadeStage> stages,
                           std::span<CascadeStageResults> results) {
    std::vector<long double> excess(stages.size());
    long double factor = 0.0L;
    for (std::size_t k = 0; k < stages.size(); ++k) {
        const long double stage_factor = ratio_of(stages[k].NF);
        if (k == 0) {
            excess[k] = stage_factor - 1.0L;
            factor = stage_factor;
        } else {
            excess[k] = divide(stage_factor - 1.0L, gain_before(results, k));
            factor += excess[k];
        }
        results[k].NF = to_single(natural_log(factor) * decibel_factor);
    }
    const long double chain_excess = factor - 1.0L;
    if (stages.empty() || chain_excess == 0.0L) return;
    for (std::size_t k = 0; k < stages.size(); ++k) {
        results[k].noise_share = to_single(percent * excess[k] / chain_excess);
    }
}

void cascade_ip3_compute(std::span<const CascadeStage> stages,
                         std::span<CascadeStageResults> results) {
    std::vector<std::optional<long double>> term(stages.size());
    bool any = false;
    long double inverse = 0.0L;  // 1/mW
    for (std::size_t k = 0; k < stages.size(); ++k) {
        if (stages[k].IIP3) {
            term[k] = divide(gain_before(results, k), ratio_of(*stages[k].IIP3));
            inverse += *term[k];
            any = true;
        }
        if (any) results[k].IIP3 = to_single(natural_log(divide(1.0L, inverse)) * decibel_factor);
    }
    if (!any) return;
    for (std::size_t k = 0; k < stages.size(); ++k) {
        if (term[k]) results[k].ip3_share = to_single(percent * *term[k] / inverse);
    }
}

float output_ip3_of(float IIP3, float G) { return to_single(static_cast<long double>(IIP3) + G); }

}  // namespace noimd::calc
