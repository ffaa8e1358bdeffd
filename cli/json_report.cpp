#include "cli/json_report.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>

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

// Adds the members that have a value; those without one are left out.
void add_present(std::string& out, bool& first,
                 std::initializer_list<std::pair<const char*, const std::optional<float>*>> members) {
    for (const auto& [name, value] : members) {
        if (*value) add_numbers(out, first, {{name, **value}});
    }
}

void add_unit(std::string& out, bool& first, const char* name, const char* unit) {
    out += first ? "" : ", ";
    first = false;
    out += json_string(name) + ": " + json_string(unit);
}

// "lineup": {"stages": [...], and the chain's totals}. Each stage holds its
// inputs (an IIP3 of null for a stage without one), its running totals at
// its output and its shares of the chain's noise and 1/IIP3 in percent.
std::string lineup_member(const LineupRun& lineup) {
    const lineup::Figures& f = lineup.figures;
    std::string out = "\"lineup\": {\"stages\": [";
    for (std::size_t k = 0; k < lineup.stages.size(); ++k) {
        const lineup::Stage& stage = lineup.stages[k];
        const calc::CascadeStageResults& r = f.stages[k];
        out += k == 0 ? "{" : ", {";
        out += "\"name\": " + json_string(stage.name);
        bool first = false;
        add_numbers(out, first, {{"G", stage.G}});
        add_present(out, first, {{"NF", &stage.NF}});
        out += ", \"IIP3\": " + (stage.IIP3 ? json_number(*stage.IIP3) : std::string("null"));
        out += ", \"output\": {";
        first = true;
        add_present(out, first, {{"G", &r.G}, {"NF", &r.NF}, {"IIP3", &r.IIP3}});
        out += "}, \"shares\": {";
        first = true;
        add_present(out, first, {{"NF", &r.noise_share}, {"IP3", &r.ip3_share}});
        out += "}}";
    }
    out += "]";
    bool first = false;
    for (const Figure& figure : figure_table()) {
        if (figure.source != FigureSource::lineup) continue;
        if (const std::optional<float>& value = f.*figure.chain) add_numbers(out, first, {{figure.name, *value}});
    }
    // The stages' G, NF and IIP3 are in the units of the chain's.
    out += ", \"units\": {";
    first = true;
    for (const Figure& figure : figure_table()) {
        if (figure.source == FigureSource::lineup) add_unit(out, first, figure.name, figure.unit);
    }
    add_unit(out, first, "shares", share_unit);
    return out + "}}";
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
        if (figure.source == FigureSource::input || figure.source == FigureSource::lineup) continue;
        if (const std::optional<float> value = figure_value(figure, run, lineup))
            add_numbers(out, first, {{figure.name, *value}});
    }
    out += "}, \"units\": {";
    first = true;
    for (const Figure& figure : figure_table()) {
        if (figure.source != FigureSource::lineup) add_unit(out, first, figure.name, figure.unit);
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
    if (lineup && !lineup->figures.failure.empty()) {
        out += first ? "" : ", ";
        out += json_string("lineup") + ": " + json_string(lineup->figures.failure);
    }
    return out + "}}\n";
}

}  // namespace noimd
