#include "cli/get_report.h"

#include <algorithm>

#include "cli/json_report.h"

namespace noimd {

namespace {

std::vector<std::string> failure_of(const PrintRun& run, Calculation calculation) {
    for (const CalculationFailure& failure : run.failures) {
        if (failure.calculation == calculation)
            return {std::string(calculation_name(calculation)) + ": " + failure.reason};
    }
    return {};
}

// Why a figure has no value: the failure of the calculation it comes from.
std::vector<std::string> reasons_for(const Figure& figure, const PrintRun& run, const LineupRun* lineup,
                                     const std::string& no_lineup) {
    switch (figure.source) {
        case FigureSource::input: return {};
        case FigureSource::imd: return failure_of(run, Calculation::imd);
        case FigureSource::noise: return failure_of(run, Calculation::noise);
        case FigureSource::yratio: return failure_of(run, Calculation::yratio);
        case FigureSource::dynamic_range: {
            std::vector<std::string> reasons = failure_of(run, Calculation::imd);
            for (std::string& reason : failure_of(run, Calculation::noise)) reasons.push_back(std::move(reason));
            if (reasons.empty()) reasons.push_back("DR: needs IP3i and Pn, each read from the file or computed");
            return reasons;
        }
        case FigureSource::lineup:
        case FigureSource::lineup_setting: break;
    }
    if (lineup == nullptr) return {"lineup: " + no_lineup};
    if (figure.source == FigureSource::lineup_setting) return {"lineup: " + figure_name(figure) + " is not set"};
    if (!lineup->figures.failure.empty()) return {"lineup: " + lineup->figures.failure};
    if (lineup->stages.empty()) return {"lineup: the lineup has no stages"};
    const std::string name(figure.name);
    if (name == "IIP3" || name == "OIP3" || name == "DR") {
        const bool any_ip3 = std::any_of(lineup->stages.begin(), lineup->stages.end(), [](const lineup::Stage& stage) {
            return stage.IIP3.has_value() || stage.OIP3.has_value();
        });
        if (!any_ip3) return {"lineup: no stage has an IIP3, so " + figure_name(figure) + " has no value"};
    }
    if (name == "IP1dB" || name == "OP1dB") {
        const bool any_p1db = std::any_of(lineup->stages.begin(), lineup->stages.end(),
                                          [](const lineup::Stage& stage) { return stage.OP1dB.has_value(); });
        if (!any_p1db) return {"lineup: no stage has an OP1dB, so " + figure_name(figure) + " has no value"};
    }
    return {"lineup: " + figure_name(figure) + " cannot be computed"};
}

}  // namespace

GetReport get_report(std::span<const Figure* const> names, const PrintRun& run, const LineupRun* lineup,
                     const std::string& no_lineup) {
    GetReport report;
    for (const Figure* figure : names) {
        const std::optional<float> value = figure_value(*figure, run, lineup);
        report.output += (value ? json_number(*value) : std::string()) + "\n";
        if (value) continue;
        report.complete = false;
        for (std::string& reason : reasons_for(*figure, run, lineup, no_lineup)) {
            if (std::find(report.reasons.begin(), report.reasons.end(), reason) == report.reasons.end())
                report.reasons.push_back(std::move(reason));
        }
    }
    return report;
}

}  // namespace noimd
