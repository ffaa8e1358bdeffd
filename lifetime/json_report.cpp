/*
 * Turns a finished run into one line of JSON holding three objects: the inputs, the results and
 * the reasons for failures. The inputs are written whatever happened, while a calculation's
 * results appear only if it did not fail. The members of each object pass through shared helpers
 * that place the commas, escape the strings and format the numbers. A flag carried between those
 * helpers marks the first member, and it has to be set again whenever a new object is opened.
 */
#include "lifetime/json_report.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace noimd {

namespace {

// Our reasons are ASCII; quotes, backslashes and controls are escaped all
// the same, so the object stays valid whatever a reason holds.
std::string json_string(const std::string& text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        // Without the unsigned type a byte from 0x80 up could be negative, pass for a control
        // character and index the hex table out of range.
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
    // The flag belongs to the caller, so several calls can add to one object and the comma still
    // falls only between members, even when an earlier group was left out.
    for (const auto& [name, value] : members) {
        out += first ? "" : ", ";
        first = false;
        out += json_string(name) + ": " + json_number(value);
    }
}

}  // namespace

std::string json_number(float value) {
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(value)) return "null";
    char text[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same single, so
    // 0.1f becomes 0.1 and not 0.100000001. It ignores the locale, so the decimal mark is always a
    // point.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string json_report(const PrintRun& run) {
    const SavedValues& v = run.values;
    const calc::DerivedResults& d = run.derived;
    std::string out = "{\"inputs\": {";
    bool first = true;
    add_numbers(out, first,
                {{"G", v.G}, {"Pi", v.Pi}, {"IM", v.IM}, {"Pix", v.Pix}, {"B", v.B}, {"NF", v.NF},
                 {"T", v.T}, {"ENR", v.ENR}, {"Pon", v.Pon}, {"Poff", v.Poff}, {"NF2", v.NF2},
                 {"G1", v.G1}});
    out += "}, \"results\": {";
    first = true;
    const bool imd = !run.failed(Calculation::imd);
    const bool noise = !run.failed(Calculation::noise);
    if (imd) {
        add_numbers(out, first,
                    {{"IP3i", v.IP3i}, {"IP3o", v.IP3o}, {"IMx", v.IMx}, {"IMxLevel", d.IMxLevel}});
    }
    if (noise) add_numbers(out, first, {{"Pn", v.Pn}, {"Urms", v.Urms}});
    // The dynamic range of whichever of the two computed last.
    if (imd || noise) add_numbers(out, first, {{"DR", d.DR}});
    if (!run.failed(Calculation::yratio)) {
        add_numbers(out, first, {{"NFtot", d.NFtot}, {"Ttot", d.Ttot}, {"NF1", d.NF1}, {"T1", d.T1}});
    }
    out += "}, \"failed\": {";
    first = true;
    for (const CalculationFailure& failure : run.failures) {
        out += first ? "" : ", ";
        first = false;
        // Anything other than imd or noise is labelled yratio, so a further kind of calculation
        // would need its own case here.
        const char* key = failure.calculation == Calculation::imd     ? "imd"
                          : failure.calculation == Calculation::noise ? "noise"
                                                                      : "yratio";
        out += json_string(key) + ": " + json_string(failure.reason);
    }
    return out + "}}\n";
}

}  // namespace noimd
