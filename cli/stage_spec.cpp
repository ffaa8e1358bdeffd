/*
 * Reads one --stage text into a lineup stage, or into the reason it is refused. stage_inputs lists
 * the keys of the lineup's figure table with empty values, read_pairs fills in the values and the
 * name, and read_stage_spec checks which keys go together before it builds the stage and has each
 * given figure enter its value. The first check that fails ends the reading, and its reason
 * follows the stage's label. Parsing has to come first, since the later checks look only at which
 * keys hold a value.
 */
#include "cli/stage_spec.h"

#include <cctype>
#include <vector>

#include "cli/number_argument.h"
#include "cli/same_name.h"
#include "console/printable.h"
#include "console/number_entry.h"
#include "lineup/lineup_figure_table.h"

namespace noimd {

namespace {

// A key: a stage input of the figure table, named in lower case.
struct Key {
    std::string name;
    // Points into lineup_figure_table, so the key must not outlive that table.
    const lineup::LineupFigure* input;
    // Empty until the spec gives the key, which is also how a repeated key is noticed.
    std::optional<float> value;
};

std::vector<Key> stage_inputs() {
    std::vector<Key> keys;
    for (const lineup::LineupFigure& figure : lineup::lineup_figure_table) {
        // A figure without an enter function cannot be given, so it is no key.
        if (figure.enter == nullptr) continue;
        std::string name(figure.key.empty() ? figure.name : figure.key);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        keys.push_back({name, &figure, std::nullopt});
    }
    return keys;
}

// Nothing comes back both for a key left out and for a name not in the list, so a misspelt name in
// a check would pass as a key not given.
std::optional<float> value_of(const std::vector<Key>& keys, std::string_view name) {
    for (const Key& key : keys) {
        if (key.name == name) return key.value;
    }
    return std::nullopt;
}

// The value of one number key, or the reason it is none.
std::optional<std::string> read_value(const std::string& key, std::string_view text, std::optional<float>& value) {
    const std::string pair = key + "=" + std::string(text);
    // Blanks alone count as no value and get a reason of their own instead of the number reader's.
    if (text.find_first_not_of(' ') == std::string_view::npos)
        return pair + " has no value (leave the key out instead)";
    const console::ParsedNumber number = console::parse_number(text);
    if (number.ok) {
        value = number.value;
        return std::nullopt;
    }
    return number_refusal(pair, number.rejection);
}

std::optional<std::string> read_pairs(std::string_view spec, std::vector<Key>& keys, std::optional<std::string>& name) {
    // An empty spec is no error here; read_stage_spec then refuses it for its missing g.
    if (spec.empty()) return std::nullopt;
    for (;;) {
        const std::size_t comma = spec.find(',');
        const std::string_view pair = spec.substr(0, comma);
        const std::size_t equals = pair.find('=');
        const std::string_view key = pair.substr(0, equals);
        if (equals == std::string_view::npos) {
            if (pair.empty()) return "a key=value pair is empty; the keys are " + stage_keys();
            return console::quoted(pair) + " is not key=value; the keys are " + stage_keys();
        }
        // pair starts where spec does, so equals is the same place in both. "g=3,name=LNA, wide"
        // gives the name "LNA, wide"; a key written after name becomes part of the name.
        if (same_name(key, "name")) {
            // The rest, commas and all.
            name = std::string(spec.substr(equals + 1));
            return std::nullopt;
        }
        Key* found = nullptr;
        for (Key& candidate : keys) {
            if (same_name(key, candidate.name)) found = &candidate;
        }
        if (found == nullptr) return console::quoted(key) + " is not a key; the keys are " + stage_keys();
        if (found->value) return found->name + " is given twice";
        if (auto error = read_value(found->name, pair.substr(equals + 1), found->value)) return error;
        if (comma == std::string_view::npos) return std::nullopt;
        spec.remove_prefix(comma + 1);
        // Reached by a trailing comma, as in "g=15,".
        if (spec.empty()) return std::string("a key=value pair is empty after the last comma");
    }
}

// An ADC has a gain of 0 dB, its NF from its noise and no OP1dB; its noise
// in one form: nsd, or snr with rate.
std::optional<std::string> adc_refusal(const std::vector<Key>& keys) {
    for (std::string_view key : {"g", "nf", "op1db"}) {
        if (value_of(keys, key))
            return std::string(key) + " does not go with adc (an ADC has G 0 dB, its NF from its noise, no OP1dB)";
    }
    const bool nsd = value_of(keys, "nsd").has_value();
    const bool snr = value_of(keys, "snr").has_value();
    if (nsd && snr) return std::string("nsd and snr do not go together (give the ADC's noise in one form)");
    if (!nsd && !snr) return std::string("an ADC needs nsd=NSD, or snr=ADCSNR with rate=MS/s");
    if (snr && !value_of(keys, "rate")) return std::string("snr needs rate (the ADC's sample rate in MS/s)");
    // Tested beside nsd too, where rate is not required. The negated comparison also refuses a
    // NaN.
    if (const std::optional<float> rate = value_of(keys, "rate"); rate && !(*rate > 0.0f))
        return std::string("rate must be above 0 MS/s");
    return std::nullopt;
}

}  // namespace

std::string stage_keys() {
    std::string keys;
    for (const Key& key : stage_inputs()) keys += key.name + ", ";
    return keys + "name";
}

std::string stage_spec_label(std::string_view spec, std::size_t number) {
    return "--stage " + std::to_string(number) + " '" + console::printable(spec) + "'";
}

StageSpec read_stage_spec(std::string_view spec, std::size_t number) {
    // A refusal holds no stage; a success, at the end, holds the stage and an empty reason.
    const auto failed = [&](const std::string& why) {
        return StageSpec{std::nullopt, stage_spec_label(spec, number) + ": " + why};
    };
    std::vector<Key> keys = stage_inputs();
    std::optional<std::string> name;
    if (auto error = read_pairs(spec, keys, name)) return failed(*error);
    const std::optional<float> g = value_of(keys, "g");
    const bool adc = value_of(keys, "adc").has_value();
    if (adc) {
        if (auto error = adc_refusal(keys)) return failed(*error);
    } else {
        for (std::string_view key : {"nsd", "snr", "rate"}) {
            if (value_of(keys, key)) return failed(std::string(key) + " goes with adc=FS (an ADC's full scale)");
        }
        if (!g) return failed("g is missing (every stage needs its gain)");
    }
    // This check and the next hold for an ADC as well.
    if (value_of(keys, "iip3") && value_of(keys, "oip3"))
        return failed("iip3 and oip3 do not go together (give the one the datasheet gives)");
    if (value_of(keys, "iip2") && value_of(keys, "oip2"))
        return failed("iip2 and oip2 do not go together (give the one the datasheet gives)");
    // g holds a value here, since a stage with neither adc nor g was refused above. g=0 or g=-3
    // may leave nf out, g=0.5 may not.
    if (!adc && !value_of(keys, "nf") && *g > 0.0f)
        return failed("nf is missing: a stage with g above 0 is an amplifier and needs its NF");
    const std::string stage_name = name.value_or(std::string());
    if (stage_name.size() > lineup::name_limit)
        return failed("name '" + console::printable(stage_name) + "' is longer than " +
                      std::to_string(lineup::name_limit) + " characters");
    if (!lineup::acceptable_name(stage_name))
        return failed("name '" + console::printable(stage_name) +
                      "' holds a character a name may not hold (printable ASCII only)");
    // adc_refusal turns g away, so an ADC gets its 0 dB from the fallback.
    lineup::Stage stage(stage_name, g.value_or(0.0f), std::nullopt, std::nullopt);
    // Values are entered in the figure table's order, not the spec's, so the same keys written in
    // another order build the same stage.
    for (const Key& key : keys) {
        if (key.value) key.input->enter(stage, *key.value);
    }
    return {std::move(stage), {}};
}

}  // namespace noimd
