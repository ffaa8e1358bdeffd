#include "cli/json_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "cli/figures.h"

namespace noimd {

namespace {

// Our reasons are ASCII; quotes, backslashes and controls are escaped all
// the same, so the object stays valid whatever a reason holds.
std::string json_string(const std::string& text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

using Members = std::initializer_list<std::pair<const char*, float>>;

// Adds `"name": value` pairs to an object being written.
void add_numbers(std::string& out, bool& first, Members members) {
    for (const auto& [name, value] : members) {
        out += first ? "" : ", ";
        first = false;
        out += json_string(name) + ": " + json_number(value);
    }
}

void add_unit(std::string& out, bool& first, std::string_view name, std::string_view unit) {
    out += first ? "" : ", ";
    first = false;
    out += json_string(std::string(name)) + ": " + json_string(std::string(unit));
}

std::string optional_number(const std::optional<float>& value) {
    return value ? json_number(*value) : std::string("null");
}

// "lineup": {"stages": [...], the chain's figures and settings, "units"}, all
// from the lineup's figure table. Each stage holds its name, its own figures
// (with "passive" after its NF, "IP3entered" and "IP2entered", the kind
// entered, after its OIP3 and OIP2), then "output" with the running figures
// and the levels at its output ("Extrapolated" after IM2) and
// "shares" with its shares in percent. A figure without a value is null. The
// IM sum in use follows the settings as "IMsum": "coherent" or "power".
std::string lineup_member(const LineupRun& lineup) {
    using lineup::LineupFigure;
    using lineup::StageGroup;
    const lineup::Figures& f = lineup.figures;
    const auto add_figure = [](std::string& out, bool& first, const LineupFigure& figure,
                               const std::optional<float>& value) {
        out += first ? "" : ", ";
        first = false;
        out += json_string(std::string(figure.name)) + ": " + optional_number(value);
    };
    std::string out = "\"lineup\": {\"stages\": [";
    for (std::size_t k = 0; k < lineup.stages.size(); ++k) {
        const lineup::Stage& stage = lineup.stages[k];
        out += k == 0 ? "{" : ", {";
        out += "\"name\": " + json_string(stage.name);
        for (const StageGroup group : {StageGroup::own, StageGroup::output, StageGroup::shares}) {
            bool first = group != StageGroup::own;
            if (group == StageGroup::output) out += ", \"output\": {";
            if (group == StageGroup::shares) out += ", \"shares\": {";
            for (const LineupFigure& figure : lineup::lineup_figure_table) {
                if (figure.reach != lineup::Reach::stage || figure.group != group) continue;
                add_figure(out, first, figure, lineup::figure_value(figure, lineup.stages, f, k));
                if (&figure == &lineup::stage_figure("NF"))
                    out += std::string(", \"passive\": ") + (f.stages[k].passive ? "true" : "false");
                if (&figure == &lineup::stage_figure("OIP3")) {
                    const char* entered = ip3_entered(stage);
                    out += ", \"IP3entered\": " + (entered ? json_string(entered) : std::string("null"));
                }
                if (&figure == &lineup::stage_figure("OIP2")) {
                    const char* entered = ip2_entered(stage);
                    out += ", \"IP2entered\": " + (entered ? json_string(entered) : std::string("null"));
                }
                if (&figure == &lineup::stage_figure("IM2"))
                    out += std::string(", \"Extrapolated\": ") + (f.stages[k].extrapolated ? "true" : "false");
            }
            if (group != StageGroup::own) out += "}";
        }
        out += "}";
    }
    out += "]";
    bool first = false;
    for (const LineupFigure& figure : lineup::lineup_figure_table) {
        if (figure.reach == lineup::Reach::chain) add_figure(out, first, figure, lineup::figure_value(figure, lineup.stages, f));
    }
    out += ", \"IMsum\": " + json_string(lineup::im_sum_name(f.settings.im_sum()));
    // One unit per name: a stage figure and a chain figure of the same name
    // share it.
    out += ", \"units\": {";
    first = true;
    std::vector<std::string_view> named;
    for (const LineupFigure& figure : lineup::lineup_figure_table) {
        if (std::find(named.begin(), named.end(), figure.name) != named.end()) continue;
        named.push_back(figure.name);
        add_unit(out, first, figure.name, figure.unit);
    }
    return out + "}}";
}

void add_lineup_failure(std::string& out, bool first, const LineupRun& lineup) {
    if (lineup.figures.failure.empty()) return;
    out += first ? "" : ", ";
    out += json_string("lineup") + ": " + json_string(lineup.figures.failure);
}

}  // namespace

std::string json_number(float value) {
    if (!std::isfinite(value)) return "null";
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string json_report(const PrintRun& run, const LineupRun* lineup) {
    std::string out = "{\"inputs\": {";
    bool first = true;
    for (const Figure& figure : figure_table()) {
        if (figure.source == FigureSource::input) add_numbers(out, first, {{figure.name, run.values.*figure.saved}});
    }
    // A failed calculation's results are left out, as is a DR not computed.
    out += "}, \"results\": {";
    first = true;
    for (const Figure& figure : figure_table()) {
        if (figure.source == FigureSource::input) continue;
        if (const std::optional<float> value = figure_value(figure, run))
            add_numbers(out, first, {{figure.name, *value}});
    }
    out += "}, \"units\": {";
    first = true;
    for (const Figure& figure : figure_table()) {
        add_unit(out, first, figure.name, figure.unit);
    }
    out += "}, ";
    if (lineup) out += lineup_member(*lineup) + ", ";
    out += "\"failed\": {";
    first = true;
    for (const CalculationFailure& failure : run.failures) {
        out += first ? "" : ", ";
        first = false;
        const char* key = failure.calculation == Calculation::imd     ? "imd"
                          : failure.calculation == Calculation::noise ? "noise"
                                                                      : "yratio";
        out += json_string(key) + ": " + json_string(failure.reason);
    }
    if (lineup) add_lineup_failure(out, first, *lineup);
    return out + "}}\n";
}

std::string json_lineup_report(const LineupRun& lineup) {
    // Built by appending ("{" + std::string&& trips a false -Wrestrict in
    // GCC 12 at -O3).
    std::string out = "{";
    out += lineup_member(lineup);
    out += ", \"failed\": {";
    add_lineup_failure(out, true, lineup);
    return out + "}}\n";
}

}  // namespace noimd
