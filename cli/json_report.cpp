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

std::string optional_number(const std::optional<float>& value) {
    return value ? json_number(*value) : std::string("null");
}

// "lineup": {"stages": [...], the chain's totals and settings, "units"}.
// Each stage holds its inputs as in use (the NF derived for a passive stage,
// the IIP3 and OIP3 whichever was entered, null for a stage without an IP3,
// with the kind entered under "IP3entered"), its own IP1dB, the running
// totals and the levels at its output, and its shares of the chain's noise,
// 1/IIP3 and 1/IP1dB in percent.
std::string lineup_member(const LineupRun& lineup) {
    const lineup::Figures& f = lineup.figures;
    std::string out = "\"lineup\": {\"stages\": [";
    for (std::size_t k = 0; k < lineup.stages.size(); ++k) {
        const lineup::Stage& stage = lineup.stages[k];
        const lineup::StageFigures& r = f.stages[k];
        const calc::NodeLevels& node = r.levels;
        out += k == 0 ? "{" : ", {";
        out += "\"name\": " + json_string(stage.name);
        bool first = false;
        add_numbers(out, first, {{"G", stage.G}});
        add_present(out, first, {{"NF", &r.stage_NF}});
        out += std::string(", \"passive\": ") + (r.passive ? "true" : "false");
        out += ", \"IIP3\": " + optional_number(r.stage_IIP3);
        out += ", \"OIP3\": " + optional_number(stage_oip3(stage, r));
        const char* entered = ip3_entered(stage);
        out += ", \"IP3entered\": " + (entered ? json_string(entered) : std::string("null"));
        add_present(out, first, {{"OP1dB", &stage.OP1dB}, {"IP1dB", &r.stage_IP1dB}});
        out += ", \"output\": {";
        first = true;
        add_present(out, first,
                    {{"G", &r.G}, {"NF", &r.NF}, {"IIP3", &r.IIP3}, {"IP1dB", &r.IP1dB}, {"Pout", &node.Pout},
                     {"Noise", &node.Noise}, {"IM3", &node.IM3}, {"Headroom", &node.Headroom}});
        out += "}, \"shares\": {";
        first = true;
        add_present(out, first, {{"NF", &r.noise_share}, {"IP3", &r.ip3_share}, {"P1dB", &r.p1db_share}});
        out += "}}";
    }
    out += "]";
    bool first = false;
    for (const Figure& figure : figure_table()) {
        if (!is_lineup_figure(figure)) continue;
        if (const std::optional<float> value = lineup_figure_value(figure, lineup))
            add_numbers(out, first, {{figure.name, *value}});
    }
    // The stages' inputs and running totals are in the units of the chain's
    // figures of the same names.
    out += ", \"units\": {";
    first = true;
    for (const Figure& figure : figure_table()) {
        if (is_lineup_figure(figure)) add_unit(out, first, figure.name, figure.unit);
    }
    for (const NodeUnit& node : node_units) add_unit(out, first, node.name, node.unit);
    add_unit(out, first, "shares", share_unit);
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
        if (figure.source == FigureSource::input || is_lineup_figure(figure)) continue;
        if (const std::optional<float> value = figure_value(figure, run, lineup))
            add_numbers(out, first, {{figure.name, *value}});
    }
    out += "}, \"units\": {";
    first = true;
    for (const Figure& figure : figure_table()) {
        if (!is_lineup_figure(figure)) add_unit(out, first, figure.name, figure.unit);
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
