/*
 * Computes the figures of a receiver lineup from its stages, settings and bandwidth, and compares
 * and checks those inputs. Each stage's own figures are settled first, the cascades then run over
 * them, the levels at each node follow, and the last stage's running values become the chain's
 * totals. A RunFailure does not stop the work: the figure stays empty, the first message goes to
 * Figures::failure, and what does not depend on it is still computed. Reasons for empty figures
 * are gathered at the very end, because that step asks which figures have a value.
 */
#include <bit>
#include <cstdint>
#include <span>
#include <string_view>

#include "calc/formulas/float_ops.h"
#include "calc/formulas/noise_temperature.h"
#include "calc/formulas/two_tone.h"
#include "failure/run_failure.h"
#include "lineup/lineup.h"
#include "lineup/lineup_figure_table.h"

namespace noimd::lineup {

namespace {

// Compares bit patterns, not values: a NaN equals the same NaN, so it does not look like a change
// each time, while 0.0 and -0.0 count as different.
bool same(float x, float y) { return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y); }

// Two empty values are the same; an empty one and a 0 are not.
bool same(const std::optional<float>& x, const std::optional<float>& y) {
    if (x.has_value() != y.has_value()) return false;
    return !x || same(*x, *y);
}

}  // namespace

// Order counts, and so does the name. A field added to Stage or Adc has to be compared here too,
// or two lineups that differ only in it pass as the same.
bool same_stages(const std::vector<Stage>& a, const std::vector<Stage>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || !same(a[i].G, b[i].G) || !same(a[i].NF, b[i].NF)) return false;
        if (!same(a[i].IIP3, b[i].IIP3) || !same(a[i].OIP3, b[i].OIP3) || !same(a[i].OP1dB, b[i].OP1dB)) {
            return false;
        }
        if (!same(a[i].IIP2, b[i].IIP2) || !same(a[i].OIP2, b[i].OIP2)) return false;
        if (a[i].adc.has_value() != b[i].adc.has_value()) return false;
        if (a[i].adc) {
            const Adc& x = *a[i].adc;
            const Adc& y = *b[i].adc;
            if (!same(x.FS, y.FS) || !same(x.NSD, y.NSD) || !same(x.ADCSNR, y.ADCSNR) || !same(x.rate, y.rate))
                return false;
        }
    }
    return true;
}

// Compares what was set, not what is in use: an SNR left unset differs from one set to 0 dB,
// though both compute alike.
bool same_settings(const ChainSettings& a, const ChainSettings& b) {
    return same(a.Pin, b.Pin) && same(a.SNR, b.SNR) && same(a.Tphys, b.Tphys) && a.IMsum == b.IMsum &&
           same(a.Tsrc, b.Tsrc);
}

std::optional<calc::ImSum> im_sum_named(std::string_view name) {
    for (const calc::ImSum sum : {calc::ImSum::coherent, calc::ImSum::power}) {
        const std::string_view known = im_sum_name(sum);
        if (name.size() != known.size()) continue;
        bool equal = true;
        for (std::size_t i = 0; i < name.size(); ++i) {
            // Only the given name is put into lower case, and only its ASCII letters, so a name
            // from im_sum_name has to be free of capitals to be found.
            const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
            equal = equal && c == known[i];
        }
        if (equal) return sum;
    }
    return std::nullopt;
}

// Also used on a stage that already is an ADC: its NSD, ADCSNR and rate are kept and only the full
// scale changes. The NF and OP1dB are cleared because an ADC's noise comes from its NSD or ADCSNR
// and its limit from FS.
void make_adc(Stage& stage, float FS) {
    if (!stage.adc) stage.adc.emplace();
    stage.adc->FS = FS;
    stage.G = 0.0f;
    stage.NF.reset();
    stage.OP1dB.reset();
}

// Gives the first fault found, or an empty string. An ADC with neither NSD nor ADCSNR is not
// reported here but in own_figures.
std::string adc_fault(const std::vector<Stage>& stages) {
    for (std::size_t k = 0; k < stages.size(); ++k) {
        if (!stages[k].adc) continue;
        const std::string stage = "Stage " + std::to_string(k + 1);
        const Adc& adc = *stages[k].adc;
        // With 3 stages an ADC at k = 1 is refused, since 2 < 3; at k = 2 it is the last one and
        // passes on to the noise checks.
        if (k + 1 < stages.size()) return stage + " is an ADC, and an ADC is only ever the last stage";
        if (adc.NSD && adc.ADCSNR) return stage + ", an ADC, has both an NSD and an ADCSNR: give one of them";
        // The ADCSNR covers the band set by the rate, so without a rate it cannot be turned into
        // the NSD that the NF is worked out from.
        if (adc.ADCSNR && !adc.rate) return stage + ", an ADC, has its ADCSNR without its rate";
    }
    return {};
}

// Gives the text of the broken rule, or none when the value is accepted. Only Tphys and Tsrc have
// a rule here; for another member none is returned whatever the value.
std::optional<std::string> setting_refusal(std::optional<float> ChainSettings::*member, float value) {
    if (member == &ChainSettings::Tphys && !calc::tphys_acceptable(value)) return std::string(calc::tphys_rule);
    if (member == &ChainSettings::Tsrc && !calc::tsrc_acceptable(value)) return std::string(calc::tsrc_rule);
    return std::nullopt;
}

bool acceptable_name(std::string_view name) {
    if (name.size() > name_limit) return false;
    for (char c : name) {
        // Keeps to printable ASCII, space to tilde. A byte above 127 is refused whether char is
        // signed (it is then below 32) or unsigned (above 126). An empty name passes.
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
// IIP3, IIP2 and IP1dB only from the first stage that has one); none when
// the shares failed.
std::string failed_at(const std::vector<CascadeStageResults>& running, const std::vector<calc::CascadeStage>& chain,
                      Member member, const char* label) {
    // G and NF are due from stage 1, the others only once a stage brings one. If stage 2 is the
    // first with an IP1dB, the empty value at stage 1 is no failure, and an empty one at stage 2
    // gives "IP1dB at stage 2".
    bool due = member != &CascadeStageResults::IIP3 && member != &CascadeStageResults::IP1dB &&
               member != &CascadeStageResults::IIP2;
    for (std::size_t k = 0; k < running.size(); ++k) {
        if (member == &CascadeStageResults::IIP3 && chain[k].IIP3) due = true;
        if (member == &CascadeStageResults::IP1dB && chain[k].IP1dB) due = true;
        if (member == &CascadeStageResults::IIP2 && chain[k].IIP2) due = true;
        if (due && !(running[k].*member)) return std::string(label) + " at stage " + std::to_string(k + 1);
    }
    // Each due running value is there, so the failure came after them, in the shares.
    return std::string(label) + " shares";
}

template <typename Compute>
void run_chain(Figures& figures, const std::vector<CascadeStageResults>& running,
               const std::vector<calc::CascadeStage>& chain, Member member, const char* label, Compute compute) {
    // failed_at reads `running` after the throw, so it relies on compute having stored the stages
    // it finished before failing.
    try {
        compute();
    } catch (const RunFailure& failure) {
        note(figures, failed_at(running, chain, member, label), failure);
    }
}

std::string stage_label(std::size_t k) { return "stage " + std::to_string(k + 1); }

// A stage's own figure as a failure names it, "NF of stage 3": put into
// words only when it fails.
struct OfStage {
    const char* figure;
    std::size_t k;
};
// The two overloads let run_total take a plain label for a chain total and an OfStage for a
// stage's figure.
std::string label_text(const char* label) { return label; }
std::string label_text(const OfStage& label) { return std::string(label.figure) + " of " + stage_label(label.k); }

template <typename Label, typename Compute>
void run_total(Figures& figures, std::optional<float>& total, const Label& label, Compute compute) {
    try {
        // The total is assigned only after compute has returned, so a failure leaves it empty and
        // the figures that test it are skipped. Exceptions other than RunFailure pass through.
        total = compute();
    } catch (const RunFailure& failure) {
        note(figures, label_text(label), failure);
    }
}

// An ADC's noise in both forms (the other one only with its rate) and its
// equivalent NF.
void adc_figures(Figures& figures, const Adc& adc, StageFigures& own, std::size_t k) {
    // When both forms were typed the NSD is used; adc_fault has by then put that conflict into the
    // failure text.
    if (adc.NSD) {
        own.stage_NSD = adc.NSD;
        if (adc.rate) run_total(figures, own.stage_ADCSNR, OfStage{"ADCSNR", k}, [&] {
            return calc::adc_snr_of(*adc.NSD, *adc.rate);
        });
    } else if (adc.ADCSNR && adc.rate) {
        own.stage_ADCSNR = adc.ADCSNR;
        run_total(figures, own.stage_NSD, OfStage{"NSD", k}, [&] { return calc::adc_nsd_of(*adc.ADCSNR, *adc.rate); });
    }
    // Either form ends in the NSD, and the NF follows from that alone. If the conversion failed
    // there is no NF, and the chain's noise stops before this stage.
    if (own.stage_NSD) run_total(figures, own.stage_NF, OfStage{"NF", k}, [&] {
        return calc::adc_nf_of(adc.FS, *own.stage_NSD);
    });
}

// The stage's own figures in use: its NF (typed, or derived for a passive
// stage and an ADC), its IIP3 (typed or from its OIP3), its IP1dB, its IIP2
// (typed or from its OIP2). A figure
// that fails stays empty.
void own_figures(Figures& figures, const std::vector<Stage>& stages, const ChainSettings& settings) {
    for (std::size_t k = 0; k < stages.size(); ++k) {
        const Stage& stage = stages[k];
        StageFigures& own = figures.stages[k];
        // Tested before the typed NF, so an NF entered on an ADC is not used.
        if (stage.adc) {
            adc_figures(figures, stage.adc.value(), own, k);
            // Written only when nothing was noted before, so a more exact text, such as the one
            // for an ADCSNR without its rate, stays.
            if (!own.stage_NSD && figures.failure.empty())
                figures.failure = "Stage " + std::to_string(k + 1) + ", an ADC, needs its NSD, or its ADCSNR and rate";
        } else if (stage.NF) {
            own.stage_NF = stage.NF;
        } else if (stage.G <= 0.0f) {
            // A gain of exactly 0 dB counts as passive too. Only an untyped NF is derived: a stage
            // with G -3 and a typed NF keeps the typed one and is not marked passive.
            own.passive = true;
            run_total(figures, own.stage_NF, OfStage{"NF", k},
                      [&] { return calc::passive_nf_of(stage.G, settings.tphys()); });
        } else if (figures.failure.empty()) {
            figures.failure = "Stage " + std::to_string(k + 1) + " has G above 0 and no NF: an amplifier needs its NF";
        }
        // An entered IIP3 takes precedence over an entered OIP3. With IIP3 -5 dBm and G 15 dB the
        // OIP3 in use is 10 dBm, whatever was typed for it.
        if (stage.IIP3) {
            own.stage_IIP3 = stage.IIP3;
            run_total(figures, own.stage_OIP3, OfStage{"OIP3", k},
                      [&] { return calc::output_ip3_of(*stage.IIP3, stage.G); });
        } else if (stage.OIP3) {
            own.stage_OIP3 = stage.OIP3;
            run_total(figures, own.stage_IIP3, OfStage{"IIP3", k},
                      [&] { return calc::input_ip3_of(*stage.OIP3, stage.G); });
        }
        // By IP1dB = OP1dB - G + 1, an OP1dB of 10 dBm and G 15 dB give -4 dBm.
        if (stage.OP1dB) {
            run_total(figures, own.stage_IP1dB, OfStage{"IP1dB", k},
                      [&] { return calc::input_p1db_of(*stage.OP1dB, stage.G); });
        }
        // The same precedence as for the IP3: the input-referred value first, the output-referred
        // one only without it.
        if (stage.IIP2) {
            own.stage_IIP2 = stage.IIP2;
            run_total(figures, own.stage_OIP2, OfStage{"OIP2", k},
                      [&] { return calc::output_ip2_of(*stage.IIP2, stage.G); });
        } else if (stage.OIP2) {
            own.stage_OIP2 = stage.OIP2;
            run_total(figures, own.stage_IIP2, OfStage{"IIP2", k},
                      [&] { return calc::input_ip2_of(*stage.OIP2, stage.G); });
        }
    }
}

// "stage 2 has no OP1dB, so lineup.2.Headroom has no value", kept for a
// figure left empty unless an earlier reason was kept for it.
void keep_reason(MissingReasons& missing, const LineupFigure& figure, std::size_t k, const std::string& why) {
    // try_emplace does not replace a reason already there, so the order of the calls in
    // keep_reasons decides which reason is shown.
    missing.try_emplace(std::string(figure.name), why + ", so " + figure_path(figure, k) + " has no value");
}

// Why the figures that follow from a stage's missing input, or from a
// missing setting, stay empty.
void keep_reasons(Figures& figures, const std::vector<Stage>& stages, float B) {
    bool any_ip3 = false;
    bool any_ip2 = false;
    bool any_p1db = false;
    for (std::size_t k = 0; k < stages.size(); ++k) {
        StageFigures& s = figures.stages[k];
        const std::string stage = stage_label(k);
        // Drops the reason when the figure does have a value, so the lists of names below may be
        // wider than what is really empty.
        const auto keep = [&](std::string_view name, const std::string& why) {
            if (!figure_value(stage_figure(name), stages, figures, k)) keep_reason(s.missing, stage_figure(name), k, why);
        };
        // Updated before the tests below, so "no stage up to stage 2" includes stage 2 itself.
        any_ip3 = any_ip3 || s.stage_IIP3 || stages[k].IIP3 || stages[k].OIP3;
        any_ip2 = any_ip2 || stages[k].IIP2 || stages[k].OIP2;
        any_p1db = any_p1db || stages[k].OP1dB;
        if (!stages[k].IIP3 && !stages[k].OIP3) {
            for (std::string_view name : {"IIP3", "OIP3", "IP3share"}) keep(name, stage + " has no IP3");
        }
        if (!stages[k].adc) {
            for (std::string_view name : {"FS", "NSD", "ADCSNR", "rate", "dBFS"}) keep(name, stage + " is not an ADC");
        } else if (!stages[k].adc->rate) {
            for (std::string_view name : {"ADCSNR", "rate"}) keep(name, stage + ", an ADC, has no rate");
        }
        if (!stages[k].OP1dB) {
            for (std::string_view name : {"OP1dB", "IP1dB", "P1dBshare"}) keep(name, stage + " has no OP1dB");
            // An ADC's headroom is measured against its full scale, so a missing OP1dB does not
            // explain its absence.
            if (!stages[k].adc) keep("Headroom", stage + " has no OP1dB");
        }
        if (!any_ip3) {
            for (std::string_view name : {"IIP3run", "IM3"}) keep(name, "no stage up to " + stage + " has an IP3");
        }
        if (!stages[k].IIP2 && !stages[k].OIP2) {
            for (std::string_view name : {"IIP2", "OIP2", "IP2share"}) keep(name, stage + " has no IP2");
        }
        if (!any_p1db) keep("IP1dBrun", "no stage up to " + stage + " has an OP1dB");
        if (!any_ip2) {
            for (std::string_view name : {"IIP2run", "IM2"}) keep(name, "no stage up to " + stage + " has an IP2");
        }
        // Comes after the intercept and OP1dB reasons: with neither an IP3 nor Pin, IM3 is
        // explained by the missing IP3.
        if (!figures.settings.Pin) {
            for (std::string_view name : {"Pout", "IM3", "IM2", "Headroom", "dBFS", "SNRout"}) keep(name, "Pin is not set");
        }
        // Written as a negation so that a NaN bandwidth counts as missing too.
        if (!(B > 0.0f)) {
            for (std::string_view name : {"Noise", "SNRout"}) keep(name, "the noise needs a bandwidth B above 0 in panel 2");
        }
        // There is an NF and a bandwidth and still no noise level, which leaves the system noise
        // itself as the reason.
        if (s.NF && B > 0.0f && !s.levels.Noise) {
            for (std::string_view name : {"Noise", "SNRout"}) keep(name, calc::no_system_noise);
        }
    }
    const auto keep = [&](std::string_view name, const std::string& why) {
        if (!figure_value(chain_figure(name), stages, figures)) keep_reason(figures.missing, chain_figure(name), 0, why);
    };
    // Stored directly, since the ending that keep_reason adds would say the same thing twice.
    if (!figures.settings.Pin) figures.missing.try_emplace("Pin", "lineup.Pin is not set");
    // Without stages each chain figure still empty gets this one reason. B, SNR, Tphys and Tsrc
    // have values and are passed over, and Pin keeps the reason stored just above.
    if (stages.empty()) {
        for (const LineupFigure& figure : lineup_figure_table) {
            if (figure.reach == Reach::chain && !figure_value(figure, stages, figures))
                figures.missing.try_emplace(std::string(figure.name), "the lineup has no stages");
        }
        return;
    }
    if (!any_ip3) {
        for (std::string_view name : {"IIP3", "OIP3", "DR"}) keep(name, "no stage has an IIP3");
    }
    if (!any_p1db) {
        for (std::string_view name : {"IP1dB", "OP1dB"}) keep(name, "no stage has an OP1dB");
    }
    if (!any_ip2) {
        for (std::string_view name : {"IIP2", "OIP2", "DR2"}) keep(name, "no stage has an IIP2");
    }
    // No check for a value is needed: without a bandwidth Pn is not computed, and the other
    // figures named here all need Pn. DR and DR2 keep an earlier reason about a missing intercept.
    if (!(B > 0.0f)) {
        for (std::string_view name : {"Pn", "DR", "DR2", "Sensitivity", "N0"})
            figures.missing.try_emplace(std::string(name), "Pn and DR need a bandwidth B above 0 in panel 2");
    }
    // Placed after the bandwidth test, so a lineup that fails both is told about the bandwidth
    // first.
    if (figures.Tsys && !(*figures.Tsys > 0.0f)) {
        for (std::string_view name : {"Pn", "DR", "DR2", "Sensitivity", "N0"})
            figures.missing.try_emplace(std::string(name), calc::no_system_noise);
    }
}

}  // namespace

Figures lineup_figures(const std::vector<Stage>& stages, float B) { return lineup_figures(stages, {}, B); }

Figures lineup_figures(const std::vector<Stage>& stages, const ChainSettings& settings, float B) {
    return lineup_figures(stages, settings, B, Reasons::kept);
}

// With reasons other than kept, the `missing` maps stay empty and missing_reason falls back on the
// formula's failure or the lineup's first one; the values are the same.
Figures lineup_figures(const std::vector<Stage>& stages, const ChainSettings& settings, float B, Reasons reasons) {
    calc::start_recompute();
    Figures figures;
    figures.B = B;
    figures.settings = settings;
    // own_figures indexes this vector by stage, so it must have its full size first.
    figures.stages.resize(stages.size());
    // Set before the other steps, which write the failure only when it is empty, so an ADC fault
    // is the one named. It does not stop the computation.
    figures.failure = adc_fault(stages);
    own_figures(figures, stages, settings);

    // The noise runs over the stages up to the first without an NF in use;
    // the ones after it, the shares and the chain's noise totals stay empty.
    std::vector<calc::CascadeStage> chain;
    chain.reserve(stages.size());
    std::size_t with_nf = 0;
    for (std::size_t k = 0; k < stages.size(); ++k) {
        const StageFigures& own = figures.stages[k];
        // Counts only the unbroken run from stage 1. With NFs at stages 1, 2 and 4 it ends at 2,
        // because at k = 3 the count is 2 and no longer equals k.
        if (own.stage_NF && with_nf == k) ++with_nf;
        // The 0 dB put in for a missing NF does not reach the noise cascade, which is given only
        // the first with_nf stages.
        chain.push_back({stages[k].G, own.stage_NF.value_or(0.0f), own.stage_IIP3, own.stage_IP1dB, own.stage_IIP2});
    }
    std::vector<CascadeStageResults> running(stages.size());
    // These spans point into the two vectors, which must not grow or be reassigned while the spans
    // are in use.
    const std::span<const calc::CascadeStage> noise_chain(chain.data(), with_nf);
    const std::span<CascadeStageResults> noise_running(running.data(), with_nf);

    // Each cascade is guarded by itself, so one that fails does not keep the next from running.
    // Their order also settles which failure is named when several fail.
    run_chain(figures, running, chain, &CascadeStageResults::G, "G",
              [&] { calc::cascade_gain_compute(chain, running); });
    run_chain(figures, running, chain, &CascadeStageResults::NF, "NF",
              [&] { calc::cascade_noise_compute(noise_chain, noise_running); });
    // The shares were worked out for the shortened chain and would add up to a whole without the
    // stages left out.
    if (with_nf < stages.size()) {
        for (CascadeStageResults& r : running) r.noise_share.reset();
    }
    run_chain(figures, running, chain, &CascadeStageResults::IIP3, "IIP3",
              [&] { calc::cascade_ip3_compute(chain, running, settings.im_sum()); });
    run_chain(figures, running, chain, &CascadeStageResults::IIP2, "IIP2",
              [&] { calc::cascade_ip2_compute(chain, running, settings.im_sum()); });
    run_chain(figures, running, chain, &CascadeStageResults::IP1dB, "IP1dB",
              [&] { calc::cascade_p1db_compute(chain, running); });
    for (std::size_t k = 0; k < stages.size(); ++k) {
        // Assigns only the cascade part of StageFigures; assigning a whole new object would wipe
        // the stage_ values and the passive flag that own_figures stored.
        static_cast<CascadeStageResults&>(figures.stages[k]) = running[k];
    }
    // Has to return before running.back() below, which is undefined on an empty vector.
    if (stages.empty()) {
        if (reasons == Reasons::kept) keep_reasons(figures, stages, B);
        return figures;
    }

    for (std::size_t k = 0; k < stages.size(); ++k) {
        StageFigures& node = figures.stages[k];
        try {
            // An ADC passes its full scale as a second limit beside the OP1dB; for other stages
            // that limit is empty.
            const calc::StageLimits limits{stages[k].OP1dB,
                                           stages[k].adc ? std::optional<float>(stages[k].adc->FS) : std::nullopt};
            calc::node_levels_compute(settings.Pin, B, settings.tsrc(), running[k], limits, node.levels);
        } catch (const RunFailure& failure) {
            note(figures, "The levels at " + stage_label(k), failure);
        }
        // From the first stage past its OP1dB (or an ADC that clips) on, every
        // level is extrapolated.
        const bool past = node.levels.Headroom && *node.levels.Headroom < 0.0f;
        // Once set, the mark carries on to the end: headrooms of 5, -1 and 3 dB mark stages 2 and
        // 3. A headroom of exactly 0 does not set it.
        node.extrapolated = past || (k > 0 && figures.stages[k - 1].extrapolated);
    }

    // The chain's totals are the running values at the last stage. If a stage lacks an NF, the
    // noise cascade never reached the last one, so the chain's NF stays empty.
    const CascadeStageResults& last = running.back();
    figures.G = last.G;
    figures.NF = last.NF;
    figures.IIP3 = last.IIP3;
    figures.IP1dB = last.IP1dB;
    figures.IIP2 = last.IIP2;
    if (figures.NF) run_total(figures, figures.T, "T", [&] { return calc::nf_to_t(*figures.NF); });
    if (figures.IIP3 && figures.G) {
        run_total(figures, figures.OIP3, "OIP3", [&] { return calc::output_ip3_of(*figures.IIP3, *figures.G); });
    }
    if (figures.IP1dB && figures.G) {
        run_total(figures, figures.OP1dB, "OP1dB",
                  [&] { return calc::output_p1db_of(*figures.IP1dB, *figures.G); });
    }
    if (figures.IIP2 && figures.G) {
        run_total(figures, figures.OIP2, "OIP2", [&] { return calc::output_ip2_of(*figures.IIP2, *figures.G); });
    }
    if (figures.T) {
        run_total(figures, figures.Tsys, "Tsys", [&] { return calc::system_temperature_of(settings.tsrc(), *figures.T); });
    }
    // Without an NF nothing is added here, because whatever left it empty has already noted its
    // failure.
    if (figures.NF) {
        if (!(B > 0.0f)) {
            if (figures.failure.empty()) figures.failure = "Pn and DR need a bandwidth B above 0 in panel 2";
        } else if (!calc::source_noise_offset(*figures.NF, settings.tsrc())) {
            if (figures.failure.empty()) figures.failure = calc::no_system_noise;
        } else {
            run_total(figures, figures.Pn, "Pn", [&] {
                // value() relies on the bandwidth and source noise tests above: on an empty
                // optional it throws std::bad_optional_access, which run_total does not catch.
                return calc::noise_in_band_of(B, *figures.NF, 0.0f, settings.tsrc()).value();
            });
        }
    }
    // Pn exists only when B is above 0, so the density needs no test of its own.
    if (figures.Pn) run_total(figures, figures.N0, "N0", [&] { return calc::noise_density_of(*figures.Pn, B); });
    if (figures.IIP3 && figures.Pn) {
        run_total(figures, figures.DR, "DR", [&] {
            // dynamic_range_of writes through a reference, so a local takes the result and DR is
            // set only if the call returns.
            float DR = 0.0f;
            calc::dynamic_range_of(*figures.IIP3, *figures.Pn, DR);
            return DR;
        });
    }
    if (figures.IIP2 && figures.Pn) {
        run_total(figures, figures.DR2, "DR2", [&] { return calc::second_order_range_of(*figures.IIP2, *figures.Pn); });
    }
    if (figures.Pn) {
        run_total(figures, figures.Sensitivity, "Sensitivity",
                  [&] { return calc::to_single(static_cast<long double>(*figures.Pn) + settings.snr()); });
    }
    // Has to stay last: a reason is kept only for a figure still empty, so an earlier call would
    // explain figures that get a value afterwards.
    if (reasons == Reasons::kept) keep_reasons(figures, stages, B);
    return figures;
}

}  // namespace noimd::lineup
