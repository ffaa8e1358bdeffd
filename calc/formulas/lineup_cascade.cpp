#include "calc/formulas/lineup_cascade.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "calc/formulas/float_ops.h"

namespace noimd::calc {

namespace {

constexpr float percent = 100.0f;
constexpr float reference_temperature = 290.0f;  // K, where NF = loss
constexpr float floor_at_1_kHz = -144.0f;        // dBm, kTB at 290 K in 1 kHz

// Results of a pure function of one number, the last ones worked out, kept
// two a set, the one found or made last in front. The set is the top bits of
// the key's bits times 2^64 over the golden ratio.
//
// A recompute asks for its results in the same order every time: the n-th
// result asked for since the recompute began is looked for first where the
// last recompute's n-th (and the one before it) were kept, one line after
// another rather than a line anywhere in the table.
template <typename Key>
class KeptResults {
public:
    template <typename Work>
    long double get(Key key, std::uint64_t key_bits, std::size_t order, Work work) {
        Slot* place = order < in_order_limit ? in_order_[order].data() : nullptr;
        if (place && found_in(place, key)) return place[0].value;
        Slot* set = &slots_[2 * ((key_bits * 0x9E3779B97F4A7C15u) >> (64 - set_bits))];
        if (!found_in(set, key)) put_in(set, {work(), key, true});  // a failure keeps nothing
        if (place) put_in(place, set[0]);
        return set[0].value;
    }

private:
    // The value first: with a 32-bit key a slot is 32 bytes, and a set of
    // two one cache line.
    struct Slot {
        long double value = 0.0L;
        Key key{};
        bool known = false;
    };
    // Whether a pair of slots holds `key`, then in front.
    static bool found_in(Slot* pair, Key key) {
        if (pair[0].known && pair[0].key == key) return true;
        if (!pair[1].known || !(pair[1].key == key)) return false;
        std::swap(pair[0], pair[1]);
        return true;
    }
    static void put_in(Slot* pair, const Slot& slot) {
        pair[1] = pair[0];
        pair[0] = slot;
    }
    static constexpr int set_bits = 8;
    alignas(64) std::array<Slot, std::size_t{2} << set_bits> slots_{};
    static constexpr std::size_t in_order_limit = 256;
    alignas(64) std::array<std::array<Slot, 2>, in_order_limit> in_order_{};
};

// How many ratios and logarithms this thread's recompute has asked for.
thread_local std::size_t ratios_asked = 0;
thread_local std::size_t logarithms_asked = 0;

// Made on first use, so that a run that works out no lineup pays nothing.
template <typename Kept>
Kept& kept_in_thread(std::unique_ptr<Kept>& kept) {
    if (!kept) kept = std::make_unique<Kept>();
    return *kept;
}

// 10^(x/10) in long double is a powl of a few hundred nanoseconds, and a
// lineup's recompute after one edit meets mostly the same singles again
// (the stages' NFs and points, the running gains before the edited stage):
// the ratios are kept by the single's bits, which give the same ratio.
long double ratio_of(float decibels) {
    thread_local std::unique_ptr<KeptResults<std::uint32_t>> kept;
    const auto bits = std::bit_cast<std::uint32_t>(decibels);
    return kept_in_thread(kept).get(bits, bits, ratios_asked++,
                                    [&] { return power(10.0f, decibels / 10.0L); });
}

// The lineup's decibels: 10 lg x exactly. The logarithms are kept too, by
// the ratio's value (two positive extended numbers that compare equal have
// the same bits; 10 lg x of any other fails), so that 10 lg B at every stage
// and the running totals before the edited stage are worked out once.
long double decibels_of(long double ratio) {
    thread_local std::unique_ptr<KeptResults<long double>> kept;
    std::uint64_t significand = 0;
    std::uint16_t exponent = 0;
    std::memcpy(&significand, &ratio, sizeof significand);
    std::memcpy(&exponent, reinterpret_cast<const char*>(&ratio) + sizeof significand, sizeof exponent);
    return kept_in_thread(kept).get(ratio, significand ^ (significand >> 32) ^ exponent, logarithms_asked++,
                                    [&] { return 10.0L * common_log(ratio); });
}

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

void start_recompute() {
    ratios_asked = 0;
    logarithms_asked = 0;
}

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
        results[k].NF = to_single(decibels_of(factor));
    }
    const long double chain_excess = factor - 1.0L;
    if (stages.empty() || chain_excess == 0.0L) return;
    for (std::size_t k = 0; k < stages.size(); ++k) {
        results[k].noise_share = to_single(percent * excess[k] / chain_excess);
    }
}

namespace {

// How the terms t(k) = G_before(k) / 10^(P(k)/10) of the stages with a point
// add: each stage contributes t^q, and 1/P is (sum of contributions)^(1/q).
// q is 1 for the plain sum (IP1dB, coherent IP3, power-sum IP2), 2 for the
// power-sum IP3 and 1/2 for the coherent IP2, whose products add in voltage.
// A stage's share is its contribution over the sum.
enum class Accumulate { plain, squares, roots };

long double contribution_of(long double term, Accumulate form) {
    switch (form) {
        case Accumulate::plain: break;
        case Accumulate::squares: return term * term;
        case Accumulate::roots: return std::sqrt(term);
    }
    return term;
}

long double inverse_of(long double sum, Accumulate form) {
    switch (form) {
        case Accumulate::plain: break;
        case Accumulate::squares: return std::sqrt(sum);
        case Accumulate::roots: return sum * sum;
    }
    return sum;
}

using InputPoint = std::optional<float> CascadeStage::*;
using RunningResult = std::optional<float> CascadeStageResults::*;

// The running point 10 lg P at every stage from the first that has one, and
// each such stage's share.
void inverse_sum_compute(std::span<const CascadeStage> stages, std::span<CascadeStageResults> results,
                         InputPoint input, RunningResult running, RunningResult share, Accumulate form) {
    std::vector<std::optional<long double>> part(stages.size());
    bool any = false;
    long double sum = 0.0L;
    for (std::size_t k = 0; k < stages.size(); ++k) {
        const std::optional<float>& point = stages[k].*input;
        if (point) {
            part[k] = contribution_of(divide(gain_before(results, k), ratio_of(*point)), form);
            sum += *part[k];
            any = true;
        }
        if (any) results[k].*running = to_single(decibels_of(divide(1.0L, inverse_of(sum, form))));
    }
    if (!any) return;
    for (std::size_t k = 0; k < stages.size(); ++k) {
        if (part[k]) results[k].*share = to_single(percent * *part[k] / sum);
    }
}

}  // namespace

void cascade_ip3_compute(std::span<const CascadeStage> stages,
                         std::span<CascadeStageResults> results, ImSum sum) {
    inverse_sum_compute(stages, results, &CascadeStage::IIP3, &CascadeStageResults::IIP3,
                        &CascadeStageResults::ip3_share, sum == ImSum::power ? Accumulate::squares : Accumulate::plain);
}

void cascade_ip2_compute(std::span<const CascadeStage> stages,
                         std::span<CascadeStageResults> results, ImSum sum) {
    inverse_sum_compute(stages, results, &CascadeStage::IIP2, &CascadeStageResults::IIP2,
                        &CascadeStageResults::ip2_share, sum == ImSum::power ? Accumulate::plain : Accumulate::roots);
}

void cascade_p1db_compute(std::span<const CascadeStage> stages,
                          std::span<CascadeStageResults> results) {
    inverse_sum_compute(stages, results, &CascadeStage::IP1dB, &CascadeStageResults::IP1dB,
                        &CascadeStageResults::p1db_share, Accumulate::plain);
}

float output_ip3_of(float IIP3, float G) { return to_single(static_cast<long double>(IIP3) + G); }

float input_ip3_of(float OIP3, float G) { return to_single(static_cast<long double>(OIP3) - G); }

float output_ip2_of(float IIP2, float G) { return output_ip3_of(IIP2, G); }

float input_ip2_of(float OIP2, float G) { return input_ip3_of(OIP2, G); }

float input_p1db_of(float OP1dB, float G) { return to_single(static_cast<long double>(OP1dB) - G + 1.0L); }

float output_p1db_of(float IP1dB, float G) { return to_single(static_cast<long double>(IP1dB) + G - 1.0L); }

float passive_nf_of(float G, float Tphys) {
    if (!tphys_acceptable(Tphys)) throw RunFailure(tphys_rule);
    const long double loss = ratio_of(-G);  // -G is exact: 10^(-G/10) as ever
    const long double factor = 1.0L + (loss - 1.0L) * Tphys / reference_temperature;
    return to_single(decibels_of(factor));
}

float chain_noise_floor_of(float B, float NF) {
    if (!(B > 0.0f)) throw CalculationError("B must be above 0 kHz");
    return to_single(decibels_of(B) + floor_at_1_kHz + NF,
                     "Pn = 10 lg B - 144 + NF is beyond 3.4E+38: NF is too large");
}

float second_order_range_of(float IIP2, float Pn) {
    return to_single((static_cast<long double>(IIP2) - Pn) / 2.0L);
}

namespace {

constexpr float two_tone_peak = 2.0f;        // the peak voltage of two equal tones over one's
constexpr float noise_at_1_hz = -174.0f;     // dBm/Hz, kT at 290 K
constexpr float hertz_per_megahertz = 1.0e6f;
constexpr float hertz_per_kilohertz = 1.0e3f;

// 10 lg of the Nyquist band, rate 10^6 / 2 Hz, of a rate in MS/s.
long double nyquist_band(float rate) {
    if (!(rate > 0.0f)) throw CalculationError("the ADC's rate must be above 0 MS/s");
    return decibels_of(static_cast<long double>(rate) * hertz_per_megahertz / 2.0L);
}

}  // namespace

float adc_nsd_of(float ADCSNR, float rate) { return to_single(-static_cast<long double>(ADCSNR) - nyquist_band(rate)); }

float adc_snr_of(float NSD, float rate) { return to_single(-static_cast<long double>(NSD) - nyquist_band(rate)); }

float adc_nf_of(float FS, float NSD) {
    return to_single(static_cast<long double>(FS) + NSD - noise_at_1_hz);
}

float clipping_headroom_of(float FS, float Pout) {
    return to_single(static_cast<long double>(FS) - (Pout + 2.0L * decibels_of(two_tone_peak)));
}

float system_temperature_of(float Tsrc, float T) { return to_single(static_cast<long double>(Tsrc) + T); }

std::optional<long double> source_noise_offset(float NF, float Tsrc) {
    if (Tsrc == reference_temperature) return 0.0L;
    const long double factor = ratio_of(NF);
    const long double Tsys = Tsrc + reference_temperature * (factor - 1.0L);
    if (!(Tsys > 0.0L)) return std::nullopt;
    return decibels_of(Tsys / (reference_temperature * factor));
}

std::optional<float> noise_in_band_of(float B, float NF, float G, float Tsrc) {
    if (!(B > 0.0f)) throw CalculationError("B must be above 0 kHz");
    const std::optional<long double> offset = source_noise_offset(NF, Tsrc);
    if (!offset) return std::nullopt;
    return to_single(decibels_of(B) + floor_at_1_kHz + NF + G + *offset,
                     "Pn = 10 lg B - 144 + NF is beyond 3.4E+38: NF is too large");
}

float noise_density_of(float Pn, float B) {
    return to_single(static_cast<long double>(Pn) - decibels_of(static_cast<long double>(B) * hertz_per_kilohertz));
}

void node_levels_compute(std::optional<float> Pin, float B, float Tsrc, const CascadeStageResults& running,
                         const StageLimits& limits, NodeLevels& levels) {
    levels = NodeLevels{};
    if (running.NF && running.G && B > 0.0f) {
        if (const std::optional<float> noise = noise_in_band_of(B, *running.NF, *running.G, Tsrc)) {
            levels.Noise = noise;
        }
    }
    if (!Pin || !running.G) return;
    levels.Pout = to_single(static_cast<long double>(*Pin) + *running.G);
    if (limits.OP1dB) levels.Headroom = to_single(static_cast<long double>(*limits.OP1dB) - *levels.Pout);
    if (limits.FS) {
        levels.dBFS = to_single(static_cast<long double>(*levels.Pout) - *limits.FS);
        levels.Headroom = clipping_headroom_of(*limits.FS, *levels.Pout);
    }
    if (levels.Noise) levels.SNRout = to_single(static_cast<long double>(*levels.Pout) - *levels.Noise);
    if (running.IIP3) {
        const float OIP3 = output_ip3_of(*running.IIP3, *running.G);
        levels.IM3 = to_single(3.0L * *levels.Pout - 2.0L * OIP3);
    }
    if (running.IIP2) {
        const float OIP2 = output_ip2_of(*running.IIP2, *running.G);
        levels.IM2 = to_single(2.0L * *levels.Pout - OIP2);
    }
}

}  // namespace noimd::calc
