#pragma once
// The receiver lineup: up to 12 stages with a name, a gain, a noise figure
// (empty for a passive stage), an optional IP3 entered as IIP3 or as OIP3, an
// optional OP1dB and an optional IP2 entered as IIP2 or as OIP2, the last of
// them perhaps an ADC; the chain settings Pin, SNR, Tphys, IMsum and Tsrc;
// and every figure the page shows for them.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/formulas/lineup_cascade.h"

namespace noimd::lineup {

inline constexpr std::size_t max_stages = 12;
inline constexpr std::size_t name_limit = 10;

// An ADC, only ever the last stage: its full scale and its noise, as a
// spectral density or as an SNR over the Nyquist band of its sample rate (at
// most one of the two forms, kept as entered). Its gain is 0 dB and its NF
// follows from these.
struct Adc {
    float FS = 0.0f;              // dBm, the power of a full-scale sine at its input
    std::optional<float> NSD;     // dBFS/Hz
    std::optional<float> ADCSNR;  // dBFS over rate / 2
    std::optional<float> rate;    // MS/s
};

struct Stage {
    Stage() = default;
    Stage(std::string name_, float G_, std::optional<float> NF_, std::optional<float> IIP3_,
          std::optional<float> OIP3_ = std::nullopt, std::optional<float> OP1dB_ = std::nullopt,
          std::optional<float> IIP2_ = std::nullopt, std::optional<float> OIP2_ = std::nullopt)
        : name(std::move(name_)), G(G_), NF(NF_), IIP3(IIP3_), OIP3(OIP3_), OP1dB(OP1dB_), IIP2(IIP2_),
          OIP2(OIP2_) {}

    std::string name;  // printable ASCII, at most 10 characters
    float G = 0.0f;    // dB
    // dB. Empty on a stage with G <= 0: a passive stage, whose NF follows from
    // its loss and Tphys. Empty with G > 0: an amplifier without its NF (no
    // noise totals until it has one).
    std::optional<float> NF = 0.0f;
    // The IP3 as the user gave it: at most one of IIP3 and OIP3 (dBm; none
    // for a stage that does not limit). A stage entered by its OIP3 keeps it
    // when G changes; its IIP3 is then OIP3 - G.
    std::optional<float> IIP3;
    std::optional<float> OIP3;
    // dBm, output 1 dB compression point; none for a stage that does not
    // compress within reach (a filter, an attenuator).
    std::optional<float> OP1dB;
    // The IP2 as the user gave it, as for the IP3: at most one of IIP2 and
    // OIP2 (dBm; none for a stage whose second-order products do not count).
    std::optional<float> IIP2;
    std::optional<float> OIP2;
    // Set on an ADC: then G is 0, NF and OP1dB are empty.
    std::optional<Adc> adc;
};

// A stage made an ADC of full scale FS (G 0 dB, no NF, no OP1dB), its IP3 kept.
void make_adc(Stage& stage, float FS);

// Why the stages cannot stand as a lineup (an ADC that is not the last
// stage, an ADC with both forms of its noise or an SNR without its rate),
// naming the stage; empty when they can.
std::string adc_fault(const std::vector<Stage>& stages);

// The chain's settings, each optional as the file keeps them.
struct ChainSettings {
    std::optional<float> Pin;    // dBm, each of two equal tones at the chain input
    std::optional<float> SNR;    // dB the receiver needs; 0 when empty
    std::optional<float> Tphys;  // K, physical temperature of the passive stages; 290 when empty
    std::optional<calc::ImSum> IMsum;  // how the stages' IM products add; coherent when empty
    std::optional<float> Tsrc = std::nullopt;  // K, noise temperature of the source (the antenna); 290 when empty
    float snr() const { return SNR.value_or(0.0f); }
    float tphys() const { return Tphys.value_or(290.0f); }
    calc::ImSum im_sum() const { return IMsum.value_or(calc::ImSum::coherent); }
    float tsrc() const { return Tsrc.value_or(290.0f); }
};

// The IM sum by its name in the file, on the command line and on the page.
inline constexpr const char* im_sum_name(calc::ImSum sum) {
    return sum == calc::ImSum::power ? "power" : "coherent";
}
// "coherent" or "power" in any case; none for another word.
std::optional<calc::ImSum> im_sum_named(std::string_view name);

// The number settings by the names the lineup file and the command line
// give them, in the order the file writes them (IMsum follows them).
struct SettingName {
    const char* name;
    std::optional<float> ChainSettings::*member;
};
inline constexpr SettingName setting_names[] = {
    {"Pin", &ChainSettings::Pin},
    {"SNR", &ChainSettings::SNR},
    {"Tphys", &ChainSettings::Tphys},
    {"Tsrc", &ChainSettings::Tsrc}};

// Why a value cannot be the setting (Tphys not above 0, Tsrc below 0); none
// when it can.
std::optional<std::string> setting_refusal(std::optional<float> ChainSettings::*member, float value);

// Same names and bit for bit the same numbers, present in the same fields.
bool same_stages(const std::vector<Stage>& a, const std::vector<Stage>& b);
bool same_settings(const ChainSettings& a, const ChainSettings& b);

// A name the page and the file accept: at most 10 characters 32 to 126.
bool acceptable_name(std::string_view name);

// Why a figure has no value, by the figure's name, kept where the figures
// were computed.
using MissingReasons = std::map<std::string, std::string, std::less<>>;

// One stage's figures: the running totals at its output (G, NF, IIP3, IP1dB
// referred to the chain input, and its shares, from calc::CascadeStageResults),
// its own figures in use, and the levels at its output.
struct StageFigures : calc::CascadeStageResults {
    std::optional<float> stage_NF;     // dB: the NF typed, or for a passive stage the one derived
    bool passive = false;              // stage_NF was derived from G and Tphys
    std::optional<float> stage_IIP3;   // dBm: the IIP3 typed, or OIP3 - G
    std::optional<float> stage_OIP3;   // dBm: the OIP3 typed, or IIP3 + G
    std::optional<float> stage_IP1dB;  // dBm: OP1dB - G + 1; none without an OP1dB
    std::optional<float> stage_IIP2;   // dBm: the IIP2 typed, or OIP2 - G
    std::optional<float> stage_OIP2;   // dBm: the OIP2 typed, or IIP2 + G
    calc::NodeLevels levels;           // Pout, Noise, IM3, IM2, Headroom (see calc::NodeLevels)
    // The levels are extrapolated: this stage or one before it is driven
    // past its OP1dB or an ADC that clips (headroom below 0), so they are not
    // what the stage gives.
    bool extrapolated = false;
    std::optional<float> stage_NSD;    // dBFS/Hz, an ADC's: typed, or from its ADCSNR and rate
    std::optional<float> stage_ADCSNR; // dBFS, an ADC's: typed, or from its NSD and rate
    MissingReasons missing;            // of the stage's figures left empty, where known
};

// Everything the page shows besides the inputs. A field that could not be
// computed is empty; `failure` then says why in one line (the first one).
struct Figures {
    std::vector<StageFigures> stages;
    // dB, dB, K, dBm, dBm, dBm (noise floor in B), dB: as before the settings.
    std::optional<float> G, NF, T, IIP3, OIP3, Pn, DR;
    // dBm: chain compression points (none while no stage has an OP1dB).
    std::optional<float> IP1dB, OP1dB;
    // dBm, dBm, dB: the second-order intercepts and DR2 = (IIP2 - Pn) / 2
    // (none while no stage has an IP2).
    std::optional<float> IIP2, OIP2, DR2;
    // dBm: Pn + SNR (SNR 0 when not set); empty with Pn.
    std::optional<float> Sensitivity;
    // K: Tsrc + T, the system temperature; dBm/Hz: Pn - 10 lg(1000 B).
    std::optional<float> Tsys, N0;
    float B = 0.0f;          // kHz: the bandwidth of Pn, DR, the sensitivity and the noise levels
    ChainSettings settings;  // as given
    MissingReasons missing;  // of the chain's figures left empty, where known
    std::string failure;     // empty when nothing failed
};

// B is panel 2's bandwidth in kHz, for the chain's noise floor Pn, its
// dynamic ranges and the noise level at each node (in exact decibels).
// Never raises RunFailure.
Figures lineup_figures(const std::vector<Stage>& stages, const ChainSettings& settings, float B);
// Whether the reasons for the figures left empty are kept in `missing`:
// the page shows none of them, and keeping them is most of the work.
enum class Reasons { kept, left_out };
Figures lineup_figures(const std::vector<Stage>& stages, const ChainSettings& settings, float B, Reasons reasons);
// With no settings (no Pin, SNR 0, Tphys and Tsrc 290 K).
Figures lineup_figures(const std::vector<Stage>& stages, float B);

}  // namespace noimd::lineup
