#pragma once
// A chain of receiver stages: running gain, noise figure by Friis' formula
// and input-referred IIP3 at every stage output, and each stage's share of
// the total excess noise factor and of the total 1/IIP3. Stages and every
// stored result are singles; each formula runs in long double from the stored
// singles, as the panels do. The computations store each result as soon as
// it is known and raise RunFailure at the first one that cannot be computed,
// so the results before it stay stored and the later ones stay empty.
#include <optional>
#include <span>

namespace noimd::calc {

struct CascadeStage {
    float G = 0.0f;    // gain, dB
    float NF = 0.0f;   // noise figure, dB
    std::optional<float> IIP3;  // dBm; none for a stage that does not limit
};

// The running totals at one stage's output, referred to the chain input.
struct CascadeStageResults {
    std::optional<float> G;     // dB: sum of the gains up to this stage
    std::optional<float> NF;    // dB: Friis over the stages up to this one
    std::optional<float> IIP3;  // dBm: none while no stage so far has one
    std::optional<float> noise_share;  // % of the chain's excess noise factor
    std::optional<float> ip3_share;    // % of the chain's 1/IIP3
};

// G(k) = G1 + ... + Gk, each stored.
void cascade_gain_compute(std::span<const CascadeStage> stages,
                          std::span<CascadeStageResults> results);

// G_before(k) = 10^(G(k-1)/10) from the stored running gain (1 for the first
// stage); F(k) = 10^(NF(k)/10). The running factor is F1 + (F2 - 1)/G_before(2)
// + ...; its NF is 4.343 ln F, stored at every stage. Once the chain's factor
// F is known, each stage's share is 100 (F(k) - 1)/G_before(k) / (F - 1)
// (the first stage's term is F1 - 1); with F exactly 1 the shares stay empty.
// Needs the running gains of cascade_gain_compute.
void cascade_noise_compute(std::span<const CascadeStage> stages,
                           std::span<CascadeStageResults> results);

// 1/IIP3 (in 1/mW) = sum over the stages with an IIP3 of G_before(k) /
// 10^(IIP3(k)/10); the running IIP3 is 4.343 ln(1 / that sum). Each limiting
// stage's share is 100 times its term over the chain's sum. Needs the running
// gains of cascade_gain_compute.
void cascade_ip3_compute(std::span<const CascadeStage> stages,
                         std::span<CascadeStageResults> results);

// OIP3 = IIP3 + G of the chain.
float output_ip3_of(float IIP3, float G);

}  // namespace noimd::calc
