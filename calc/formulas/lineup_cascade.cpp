#include "calc/formulas/lineup_cascade.h"

#include <cstddef>
#include <vector>

#include "calc/formulas/float_ops.h"

namespace noimd::calc {

namespace {

constexpr float percent = 100.0f;
constexpr float reference_temperature = 290.0f;  // K, where NF = loss
constexpr float floor_at_1_kHz = -144.0f;        // dBm, kTB at 290 K in 1 kHz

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

namespace {

// 1/P (in 1/mW) = sum over the stages with a point of G_before(k) / 10^(P(k)/10),
// the form of both IIP3 and IP1dB.
template <typename Input, typename Running, typename Share>
void inverse_sum_compute(std::span<const CascadeStage> stages, std::span<CascadeStageResults> results,
                         Input input, Running running, Share share) {
    std::vector<std::optional<long double>> term(stages.size());
    bool any = false;
    long double inverse = 0.0L;  // 1/mW
    for (std::size_t k = 0; k < stages.size(); ++k) {
        const std::optional<float>& point = stages[k].*input;
        if (point) {
            term[k] = divide(gain_before(results, k), ratio_of(*point));
            inverse += *term[k];
            any = true;
        }
        if (any) results[k].*running = to_single(natural_log(divide(1.0L, inverse)) * decibel_factor);
    }
    if (!any) return;
    for (std::size_t k = 0; k < stages.size(); ++k) {
        if (term[k]) results[k].*share = to_single(percent * *term[k] / inverse);
    }
}

}  // namespace

void cascade_ip3_compute(std::span<const CascadeStage> stages,
                         std::span<CascadeStageResults> results) {
    inverse_sum_compute(stages, results, &CascadeStage::IIP3, &CascadeStageResults::IIP3,
                        &CascadeStageResults::ip3_share);
}

void cascade_p1db_compute(std::span<const CascadeStage> stages,
                          std::span<CascadeStageResults> results) {
    inverse_sum_compute(stages, results, &CascadeStage::IP1dB, &CascadeStageResults::IP1dB,
                        &CascadeStageResults::p1db_share);
}

float output_ip3_of(float IIP3, float G) { return to_single(static_cast<long double>(IIP3) + G); }

float input_ip3_of(float OIP3, float G) { return to_single(static_cast<long double>(OIP3) - G); }

float input_p1db_of(float OP1dB, float G) { return to_single(static_cast<long double>(OP1dB) - G + 1.0L); }

float output_p1db_of(float IP1dB, float G) { return to_single(static_cast<long double>(IP1dB) + G - 1.0L); }

float passive_nf_of(float G, float Tphys) {
    if (!tphys_acceptable(Tphys)) throw RunFailure(tphys_rule);
    const long double loss = power(10.0f, -static_cast<long double>(G) / 10.0L);
    const long double factor = 1.0L + (loss - 1.0L) * Tphys / reference_temperature;
    return to_single(natural_log(factor) * decibel_factor);
}

void node_levels_compute(std::optional<float> Pin, float B, const CascadeStageResults& running,
                         std::optional<float> OP1dB, NodeLevels& levels) {
    levels = NodeLevels{};
    if (running.NF && running.G && B > 0.0f) {
        levels.Noise = to_single(natural_log(B) * decibel_factor + floor_at_1_kHz + *running.NF + *running.G);
    }
    if (!Pin || !running.G) return;
    levels.Pout = to_single(static_cast<long double>(*Pin) + *running.G);
    if (OP1dB) levels.Headroom = to_single(static_cast<long double>(*OP1dB) - *levels.Pout);
    if (running.IIP3) {
        const float OIP3 = output_ip3_of(*running.IIP3, *running.G);
        levels.IM3 = to_single(3.0L * *levels.Pout - 2.0L * OIP3);
    }
}

}  // namespace noimd::calc
