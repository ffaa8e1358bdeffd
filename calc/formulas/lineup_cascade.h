#pragma once
// A chain of receiver stages: running gain, noise figure by Friis' formula,
// input-referred IIP3, IIP2 and IP1dB at every stage output, each stage's
// share of the total excess noise factor, of the total intermodulation and
// of the total 1/IP1dB, and the levels at each stage output for a given
// input level. Stages and every stored result are singles; each formula runs
// in long double from the stored singles. A ratio becomes decibels as 10 lg x
// exactly (the panels keep their own 4.343 ln x). The computations store each
// result as soon as it is known and raise RunFailure at the first one that
// cannot be computed, so the results before it stay stored and the later
// ones stay empty.
#include <optional>
#include <span>

namespace noimd::calc {

struct CascadeStage {
    float G = 0.0f;    // gain, dB
    float NF = 0.0f;   // noise figure, dB
    std::optional<float> IIP3;  // dBm; none for a stage that does not limit
    std::optional<float> IP1dB; // dBm, input 1 dB compression; none: no compression
    std::optional<float> IIP2;  // dBm; none for a stage without second-order products
};

// How the stages' intermodulation products add at the chain output: in
// phase (coherent, the worst case, voltages adding) or as uncorrelated
// powers.
enum class ImSum { coherent, power };

// The running totals at one stage's output, referred to the chain input.
struct CascadeStageResults {
    std::optional<float> G;     // dB: sum of the gains up to this stage
    std::optional<float> NF;    // dB: Friis over the stages up to this one
    std::optional<float> IIP3;  // dBm: none while no stage so far has one
    std::optional<float> noise_share;  // % of the chain's excess noise factor
    std::optional<float> ip3_share;    // % of the chain's 1/IIP3
    std::optional<float> IP1dB;        // dBm: none while no stage so far compresses
    std::optional<float> p1db_share;   // % of the chain's 1/IP1dB
    std::optional<float> IIP2;         // dBm: none while no stage so far has one
    std::optional<float> ip2_share;    // % of the chain's second-order sum
};

// A recompute of a lineup begins: its ratios and logarithms are looked for
// first where the last recompute's were, in the order asked for. Only where
// they are looked for changes, never what they are.
void start_recompute();

// G(k) = G1 + ... + Gk, each stored.
void cascade_gain_compute(std::span<const CascadeStage> stages,
                          std::span<CascadeStageResults> results);

// G_before(k) = 10^(G(k-1)/10) from the stored running gain (1 for the first
// stage); F(k) = 10^(NF(k)/10). The running factor is F1 + (F2 - 1)/G_before(2)
// + ...; its NF is 10 lg F, stored at every stage. Once the chain's factor
// F is known, each stage's share is 100 (F(k) - 1)/G_before(k) / (F - 1)
// (the first stage's term is F1 - 1); with F exactly 1 the shares stay empty.
// Needs the running gains of cascade_gain_compute.
void cascade_noise_compute(std::span<const CascadeStage> stages,
                           std::span<CascadeStageResults> results);

// With the term t(k) = G_before(k) / 10^(IIP3(k)/10) (1/mW) of each stage
// with an IIP3: coherent, 1/IIP3 = sum t(k); power, 1/IIP3 = sqrt(sum t(k)^2).
// The running IIP3 is 10 lg(IIP3 in mW). Each limiting stage's share is 100
// times its term over the sum (coherent) or its squared term over the sum of
// squares (power). Needs the running gains of cascade_gain_compute.
void cascade_ip3_compute(std::span<const CascadeStage> stages,
                         std::span<CascadeStageResults> results, ImSum sum = ImSum::coherent);

// The second order in the same way, with t(k) = G_before(k) / 10^(IIP2(k)/10):
// coherent, 1/sqrt(IIP2) = sum sqrt(t(k)) (the products add in voltage), each
// share sqrt(t(k)) over that sum; power, 1/IIP2 = sum t(k), each share t(k)
// over the sum.
void cascade_ip2_compute(std::span<const CascadeStage> stages,
                         std::span<CascadeStageResults> results, ImSum sum = ImSum::coherent);

// 1/IP1dB in the same form: the sum over the stages with an IP1dB of
// G_before(k) / 10^(IP1dB(k)/10), its running IP1dB and each stage's share.
// An estimate, as every cascade tool's is.
void cascade_p1db_compute(std::span<const CascadeStage> stages,
                          std::span<CascadeStageResults> results);

// OIP3 = IIP3 + G (of the chain, or of one stage).
float output_ip3_of(float IIP3, float G);
// IIP3 = OIP3 - G of a stage entered by its OIP3.
float input_ip3_of(float OIP3, float G);
// OIP2 = IIP2 + G and IIP2 = OIP2 - G, as for the third order.
float output_ip2_of(float IIP2, float G);
float input_ip2_of(float OIP2, float G);
// A stage's input 1 dB compression point, IP1dB = OP1dB - G + 1.
float input_p1db_of(float OP1dB, float G);
// The chain's output point from its input point, OP1dB = IP1dB + G - 1.
float output_p1db_of(float IP1dB, float G);

// The physical temperature of the passive stages must be above 0 K: the
// rule the formula, the page, the command line and the lineup file keep,
// and its words.
constexpr bool tphys_acceptable(float Tphys) { return Tphys > 0.0f; }
inline constexpr const char* tphys_rule = "Tphys must be above 0 K";

// The noise figure of a passive stage of gain G <= 0 dB (loss L = 10^(-G/10))
// at the physical temperature Tphys (K): 10 lg F with
// F = 1 + (L - 1) Tphys / 290. RunFailure for Tphys not above 0.
float passive_nf_of(float G, float Tphys);

// The chain's noise floor in B kHz, Pn = 10 lg B - 144 + NF (dBm); B not
// above 0 raises RunFailure.
float chain_noise_floor_of(float B, float NF);

// The second-order dynamic range, DR2 = (IIP2 - Pn) / 2 (dB).
float second_order_range_of(float IIP2, float Pn);

// The ADC, a chain's last stage, has its noise as a spectral density NSD
// (dBFS/Hz) or as an SNR (dBFS) over the Nyquist band of its sample rate
// (MS/s): NSD = -ADCSNR - 10 lg(rate 10^6 / 2). RunFailure for a rate not
// above 0.
float adc_nsd_of(float ADCSNR, float rate);
// The same rule the other way: ADCSNR = -NSD - 10 lg(rate 10^6 / 2).
float adc_snr_of(float NSD, float rate);
// Its equivalent noise figure, NF = FS + NSD + 174 dB, FS in dBm (-174 dBm/Hz
// is kT at 290 K, as everywhere in the program).
float adc_nf_of(float FS, float NSD);
// The peak of two equal tones stands 20 lg 2 = 6.02 dB above one of them.
// The headroom to clipping of an ADC of full scale FS for two tones of Pout
// each: FS - (Pout + 20 lg 2).
float clipping_headroom_of(float FS, float Pout);

// The noise temperature of the source (the antenna) must be 0 K or above:
// the rule the page, the command line and the lineup file keep, and its words.
constexpr bool tsrc_acceptable(float Tsrc) { return Tsrc >= 0.0f; }
inline constexpr const char* tsrc_rule = "Tsrc must be 0 K or above";
inline constexpr const char* no_system_noise = "Tsys is 0 K (a source at 0 K, noiseless stages): no noise";

// Tsys = Tsrc + T, the system temperature of a chain of noise temperature T.
float system_temperature_of(float Tsrc, float T);
// What a source at Tsrc changes in the noise of a chain of noise figure NF
// (F = 10^(NF/10), Te = 290 (F - 1)) from the 290 K the NF is referred to:
// 10 lg(Tsys / (290 F)) with Tsys = Tsrc + Te, so that the noise in B is
// -144 + 10 lg B + 10 lg(Tsys / 290) + G. Exactly 0 at Tsrc 290 K; none for
// a Tsys not above 0 (there is no noise to speak of).
std::optional<long double> source_noise_offset(float NF, float Tsrc);
// The noise in B kHz at the output of a chain of noise figure NF and gain G
// fed by a source at Tsrc: 10 lg B - 144 + NF + G + source_noise_offset, the
// chain's noise floor Pn with G 0 (chain_noise_floor_of bit for bit at
// 290 K); none for a Tsys not above 0. RunFailure for B not above 0.
std::optional<float> noise_in_band_of(float B, float NF, float G, float Tsrc);
// N0 = Pn - 10 lg(1000 B), the noise density in dBm/Hz of a floor Pn in B kHz.
float noise_density_of(float Pn, float B);

// The levels at one stage's output, for two equal tones of Pin dBm each at
// the chain input. Each is empty when what it needs is.
struct NodeLevels {
    std::optional<float> Pout;      // dBm, one tone: Pin + G running
    // dBm in B: 10 lg(B/kHz) - 144 + NF running + G running, plus the
    // source's offset (source_noise_offset) for a source not at 290 K.
    std::optional<float> Noise;
    std::optional<float> IM3;       // dBm: 3 Pout - 2 OIP3 running (OIP3 = IIP3 + G, stored)
    // dB: OP1dB of the stage - Pout for a stage with an OP1dB; for an ADC the
    // headroom to clipping (clipping_headroom_of).
    std::optional<float> Headroom;
    std::optional<float> IM2;       // dBm: 2 Pout - OIP2 running (OIP2 = IIP2 + G, stored)
    std::optional<float> SNRout;    // dB: Pout - Noise
    std::optional<float> dBFS;      // dBFS, at an ADC: Pout - FS
};

// The stage's own limits that the levels need: its OP1dB, or the full scale
// of an ADC.
struct StageLimits {
    std::optional<float> OP1dB;  // dBm
    std::optional<float> FS;     // dBm, an ADC's full scale
};

// Pout, IM3, IM2, Headroom, dBFS and SNRout need Pin; Noise needs B above 0
// but not Pin, and a Tsys above 0 (else it stays empty, and so does SNRout).
// Pout is stored before the others use it; a failure raises RunFailure with
// the results so far stored.
void node_levels_compute(std::optional<float> Pin, float B, float Tsrc, const CascadeStageResults& running,
                         const StageLimits& limits, NodeLevels& levels);

}  // namespace noimd::calc
