/*
 * Answers a list of requested names with one output line each and gathers the reasons for those
 * that have no value. Each name goes either to the main-screen run or to the lineup run, and a
 * missing value leads to a search for its cause: a failed calculation, an input that was only
 * stood in for, or a lineup or stage that is not there. The caller prints the output and the
 * reasons separately and takes its exit status from `complete`.
 */
#include "cli/get_report.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "cli/json_report.h"

namespace noimd {

namespace {

std::vector<std::string> failure_of(const PrintRun& run, Calculation calculation) {
    for (const CalculationFailure& failure : run.failures) {
        if (failure.calculation == calculation)
            return {std::string(calculation_name(calculation)) + ": " + failure.reason};
    }
    // Empty when the calculation did not fail, which lets the DR case look further for a cause.
    return {};
}

// "Pi and IM are not known (no values file)": the stand-in inputs behind an
// IP3i or Pn that is not known; empty when none is.
std::string stand_ins_behind(const PrintRun& run) {
    const calc::DerivedResults& d = run.derived;
    std::vector<const char*> names;
    const auto add = [&](bool figure_known, std::initializer_list<std::pair<const char*, float SavedValues::*>> inputs) {
        // Only the unknown figure's inputs are named: with IP3i known and Pn not, B and NF are the
        // candidates.
        if (figure_known) return;
        for (const auto& [name, member] : inputs) {
            if (d.stand_in(member)) names.push_back(name);
        }
    };
    add(d.IP3i_known, {{"Pi", &SavedValues::Pi}, {"IM", &SavedValues::IM}});
    add(d.Pn_known, {{"B", &SavedValues::B}, {"NF", &SavedValues::NF}});
    if (names.empty()) return {};
    std::string text;
    for (std::size_t k = 0; k < names.size(); ++k) {
        // The last name is joined by "and", the earlier ones by commas: "Pi, IM and NF are not
        // known".
        if (k > 0) text += k + 1 == names.size() ? " and " : ", ";
        text += names[k];
    }
    return text + (names.size() == 1 ? " is" : " are") + " not known (" + run.stand_in_origin + ")";
}

// Why a main-screen figure has no value: the failure of the calculation it
// comes from.
std::vector<std::string> reasons_for(const Figure& figure, const PrintRun& run) {
    switch (figure.source) {
        case FigureSource::input: return {};
        case FigureSource::imd: return failure_of(run, Calculation::imd);
        case FigureSource::noise: return failure_of(run, Calculation::noise);
        case FigureSource::yratio: return failure_of(run, Calculation::yratio);
        case FigureSource::dynamic_range: break;
    }
    std::vector<std::string> reasons = failure_of(run, Calculation::imd);
    for (std::string& reason : failure_of(run, Calculation::noise)) reasons.push_back(std::move(reason));
    if (reasons.empty()) {
        const std::string stand_ins = stand_ins_behind(run);
        reasons.push_back(stand_ins.empty() ? "DR: needs IP3i and Pn, each read from the file or computed"
                                            : "DR: " + stand_ins);
    }
    return reasons;
}

// A lineup figure's value, or why it has none: no lineup, no such stage,
// or the reason kept with the figure when it was computed.
std::optional<float> lineup_value(const GetName& name, const LineupRun* lineup, const std::string& no_lineup,
                                  std::string& reason) {
    if (lineup == nullptr) {
        reason = "lineup: " + no_lineup;
        return std::nullopt;
    }
    const std::size_t k = name.stage == 0 ? 0 : name.stage - 1;
    // This has to come before the figure is read, as `k` would otherwise index past the stages.
    // With 4 stages, stage 4 gives k = 3 and stage 5 is refused; the chain's 0 passes.
    if (name.stage > lineup->stages.size()) {
        reason = "lineup: no stage " + std::to_string(name.stage) + " (" + std::to_string(lineup->stages.size()) +
                 (lineup->stages.size() == 1 ? " stage)" : " stages)");
        return std::nullopt;
    }
    const std::optional<float> value = lineup::figure_value(*name.lineup_figure, lineup->stages, lineup->figures, k);
    if (!value) reason = "lineup: " + lineup::missing_reason(*name.lineup_figure, lineup->stages, lineup->figures, k);
    return value;
}

}  // namespace

GetReport get_report(std::span<const GetName> names, const PrintRun& run, const LineupRun* lineup,
                     const std::string& no_lineup) {
    GetReport report;
    // Several names can fail for one cause, such as IP3i and IP3o after a failed imd calculation.
    // The reason is then kept once, in the place where it first came up.
    const auto add_reason = [&](std::string reason) {
        if (std::find(report.reasons.begin(), report.reasons.end(), reason) == report.reasons.end())
            report.reasons.push_back(std::move(reason));
    };
    for (const GetName& name : names) {
        std::optional<float> value;
        std::vector<std::string> reasons;
        if (name.figure != nullptr) {
            value = figure_value(*name.figure, run);
            if (!value) reasons = reasons_for(*name.figure, run);
        } else {
            std::string reason;
            value = lineup_value(name, lineup, no_lineup, reason);
            if (!value) reasons.push_back(std::move(reason));
        }
        // A figure without a value still writes an empty line, so the n-th line of output belongs
        // to the n-th name asked for.
        report.output += (value ? json_number(*value) : std::string()) + "\n";
        if (value) continue;
        report.complete = false;
        for (std::string& reason : reasons) add_reason(std::move(reason));
    }
    return report;
}

}  // namespace noimd
