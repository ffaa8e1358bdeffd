#include "cli/stage_spec.h"

#include <array>

#include "cli/number_argument.h"
#include "cli/same_name.h"
#include "console/printable.h"
#include "console/number_entry.h"

namespace noimd {

namespace {

enum Key : std::size_t { g, nf, iip3, oip3, op1db, key_count };
constexpr std::array<const char*, key_count> key_names = {"g", "nf", "iip3", "oip3", "op1db"};

// The value of one number key, or the reason it is none.
std::optional<std::string> read_value(const char* key, std::string_view text, std::optional<float>& value) {
    const std::string pair = std::string(key) + "=" + std::string(text);
    if (text.find_first_not_of(' ') == std::string_view::npos)
        return pair + " has no value (leave the key out instead)";
    const console::ParsedNumber number = console::parse_number(text);
    if (number.ok) {
        value = number.value;
        return std::nullopt;
    }
    return number_refusal(pair, number.rejection);
}

std::optional<std::string> read_pairs(std::string_view spec, std::array<std::optional<float>, key_count>& values,
                                      std::optional<std::string>& name) {
    if (spec.empty()) return std::nullopt;
    for (;;) {
        const std::size_t comma = spec.find(',');
        const std::string_view pair = spec.substr(0, comma);
        const std::size_t equals = pair.find('=');
        const std::string_view key = pair.substr(0, equals);
        if (equals == std::string_view::npos) {
            if (pair.empty()) return std::string("a key=value pair is empty; the keys are ") + stage_keys;
            return console::quoted(pair) + " is not key=value; the keys are " + stage_keys;
        }
        if (same_name(key, "name")) {
            // The rest, commas and all.
            name = std::string(spec.substr(equals + 1));
            return std::nullopt;
        }
        std::size_t found = key_count;
        for (std::size_t k = 0; k < key_count; ++k) {
            if (same_name(key, key_names[k])) found = k;
        }
        if (found == key_count)
            return console::quoted(key) + " is not a key; the keys are " + stage_keys;
        if (values[found]) return std::string(key_names[found]) + " is given twice";
        if (auto error = read_value(key_names[found], pair.substr(equals + 1), values[found])) return error;
        if (comma == std::string_view::npos) return std::nullopt;
        spec.remove_prefix(comma + 1);
        if (spec.empty()) return std::string("a key=value pair is empty after the last comma");
    }
}

}  // namespace

std::string stage_spec_label(std::string_view spec, std::size_t number) {
    return "--stage " + std::to_string(number) + " '" + console::printable(spec) + "'";
}

StageSpec read_stage_spec(std::string_view spec, std::size_t number) {
    const auto failed = [&](const std::string& why) {
        return StageSpec{std::nullopt, stage_spec_label(spec, number) + ": " + why};
    };
    std::array<std::optional<float>, key_count> values;
    std::optional<std::string> name;
    if (auto error = read_pairs(spec, values, name)) return failed(*error);
    if (!values[g]) return failed("g is missing (every stage needs its gain)");
    if (values[iip3] && values[oip3])
        return failed("iip3 and oip3 do not go together (give the one the datasheet gives)");
    if (!values[nf] && *values[g] > 0.0f)
        return failed("nf is missing: a stage with g above 0 is an amplifier and needs its NF");
    const std::string stage_name = name.value_or(std::string());
    if (stage_name.size() > lineup::name_limit)
        return failed("name '" + console::printable(stage_name) + "' is longer than " +
                      std::to_string(lineup::name_limit) + " characters");
    if (!lineup::acceptable_name(stage_name))
        return failed("name '" + console::printable(stage_name) +
                      "' holds a character a name may not hold (printable ASCII only)");
    return {lineup::Stage(stage_name, *values[g], values[nf], values[iip3], values[oip3], values[op1db]), {}};
}

}  // namespace noimd
