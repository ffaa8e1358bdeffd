#include "lineup/lineup_file_form.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <span>

#include "calc/formulas/lineup_cascade.h"
#include "console/number_text.h"
#include "console/path_name.h"

namespace noimd::lineup {

namespace {

constexpr std::string_view version_prefix = "# noimd lineup ";
constexpr std::string_view version = "4";
constexpr std::string_view third_version = "3";
constexpr std::string_view second_version = "2";
constexpr std::string_view fields_comment =
    "# G/dB,NF/dB (empty: passive),IIP3/dBm,OIP3/dBm (empty: none),OP1dB/dBm (empty: none),"
    "IIP2/dBm,OIP2/dBm (empty: none),FS/dBm (empty: not an ADC),NSD/dBFS/Hz,ADCSNR/dBFS,rate/MS/s,name";
constexpr std::string_view im_sum_key = "IMsum";
constexpr std::string_view extension = ".lineup";

// A decimal number as number_text writes it (and as a person would): an
// optional sign, digits with at most one point, an optional exponent.
std::optional<float> number_field(std::string_view field) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < field.size() && std::isdigit(static_cast<unsigned char>(field[i]))) ++i;
        return i - from;
    };
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) ++i;
    std::size_t mantissa = digits();
    if (i < field.size() && field[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return std::nullopt;
    if (i < field.size() && (field[i] == 'E' || field[i] == 'e')) {
        ++i;
        if (i < field.size() && (field[i] == '-' || field[i] == '+')) ++i;
        if (digits() == 0) return std::nullopt;
    }
    if (i != field.size()) return std::nullopt;

    std::string_view text = field.front() == '+' ? field.substr(1) : field;
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// An optional number: empty is none, anything else must be a number.
bool optional_field(std::string_view field, std::optional<float>& value) {
    if (field.empty()) return true;
    value = number_field(field);
    return value.has_value();
}

// Takes the text up to the next comma off `line`; false when there is none.
bool next_field(std::string_view& line, std::string_view& field) {
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) return false;
    field = line.substr(0, comma);
    line.remove_prefix(comma + 1);
    return true;
}

// The optional number fields of a stage line after its G, in their order.
using StageField = std::optional<float> Stage::*;
// The earlier form: "G,NF,IIP3,name", its NF required.
constexpr StageField first_form[] = {&Stage::NF, &Stage::IIP3};
// Version 2: "G,NF,IIP3,OIP3,OP1dB,name".
constexpr StageField second_form[] = {&Stage::NF, &Stage::IIP3, &Stage::OIP3, &Stage::OP1dB};
// Version 3: "G,NF,IIP3,OIP3,OP1dB,IIP2,OIP2,name".
constexpr StageField third_form[] = {&Stage::NF, &Stage::IIP3, &Stage::OIP3, &Stage::OP1dB, &Stage::IIP2, &Stage::OIP2};

// Version 4 adds, after those of version 3, the ADC's fields: its full
// scale (empty on a stage that is no ADC), NSD, ADCSNR and rate.
constexpr std::optional<float> Adc::*adc_form[] = {&Adc::NSD, &Adc::ADCSNR, &Adc::rate};

// The ADC's fields of a version 4 line into `stage`; false when they do not
// stand: noise fields without a full scale, an ADC with a G other than 0, an
// NF or an OP1dB, or a noise that adc_fault refuses.
bool adc_fields(std::string_view& line, Stage& stage) {
    std::string_view text;
    std::optional<float> FS;
    if (!next_field(line, text) || !optional_field(text, FS)) return false;
    Adc adc;
    for (const auto field : adc_form) {
        if (!next_field(line, text) || !optional_field(text, adc.*field)) return false;
    }
    if (!FS) return !adc.NSD && !adc.ADCSNR && !adc.rate;
    if (stage.NF || stage.OP1dB) return false;
    adc.FS = *FS;
    stage.adc = adc;
    return adc_fault({stage}).empty();
}

// One stage line of any form: G, the form's fields (and a version 4 line's
// ADC fields), then the name.
std::optional<Stage> stage_line(std::string_view line, std::span<const StageField> form, bool nf_required,
                                bool with_adc) {
    std::string_view g_field;
    if (!next_field(line, g_field)) return std::nullopt;
    Stage stage;
    stage.NF.reset();
    for (const StageField field : form) {
        std::string_view text;
        if (!next_field(line, text) || !optional_field(text, stage.*field)) return std::nullopt;
    }
    if (with_adc && !adc_fields(line, stage)) return std::nullopt;
    const std::optional<float> G = number_field(g_field);
    if (!G || !acceptable_name(line)) return std::nullopt;
    if (nf_required && !stage.NF) return std::nullopt;
    if ((stage.IIP3 && stage.OIP3) || (stage.IIP2 && stage.OIP2)) return std::nullopt;
    if (stage.adc && *G != 0.0f) return std::nullopt;
    stage.G = *G;
    stage.name = std::string(line);
    return stage;
}

// "NAME=VALUE" for a setting not set yet; false when the line is none. The
// IM sum only from version 3 on, Tsrc from version 4 on.
bool setting_line(std::string_view line, ChainSettings& settings, bool with_im_sum, bool with_tsrc) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    if (with_im_sum && line.substr(0, equals) == im_sum_key) {
        const std::optional<calc::ImSum> sum = im_sum_named(line.substr(equals + 1));
        if (settings.IMsum || !sum) return false;
        settings.IMsum = sum;
        return true;
    }
    for (const SettingName& setting : setting_names) {
        if (line.substr(0, equals) != setting.name) continue;
        if (setting.member == &ChainSettings::Tsrc && !with_tsrc) return false;
        std::optional<float>& target = settings.*setting.member;
        const std::optional<float> value = number_field(line.substr(equals + 1));
        if (target || !value) return false;
        if (setting_refusal(setting.member, *value)) return false;
        target = value;
        return true;
    }
    return false;
}

}  // namespace

std::string lineup_file_text(const std::vector<Stage>& stages) { return lineup_file_text(stages, {}); }

std::string lineup_file_text(const std::vector<Stage>& stages, const ChainSettings& settings) {
    using console::number_text;
    std::string text = std::string(version_prefix) + std::string(version) + '\n';
    text += std::string(fields_comment) + '\n';
    for (const SettingName& setting : setting_names) {
        const std::optional<float>& value = settings.*setting.member;
        if (value) text += std::string(setting.name) + '=' + number_text(*value) + '\n';
    }
    if (settings.IMsum) text += std::string(im_sum_key) + '=' + im_sum_name(*settings.IMsum) + '\n';
    const auto optional = [&](const std::optional<float>& value) {
        return (value ? number_text(*value) : std::string()) + ',';
    };
    for (const Stage& stage : stages) {
        text += number_text(stage.G) + ',' + optional(stage.NF) + optional(stage.IIP3) + optional(stage.OIP3) +
                optional(stage.OP1dB) + optional(stage.IIP2) + optional(stage.OIP2);
        if (stage.adc) {
            text += optional(stage.adc->FS) + optional(stage.adc->NSD) + optional(stage.adc->ADCSNR) +
                    optional(stage.adc->rate);
        } else {
            text += ",,,,";
        }
        text += stage.name + '\n';
    }
    return text;
}

ParsedLineup parse_lineup_file(std::string_view text) {
    ParsedLineup parsed;
    std::size_t number = 0;
    // The form of the stage lines: the unversioned first form until a
    // version header says otherwise.
    std::span<const StageField> form = first_form;
    bool versioned = false;
    bool im_sum_setting = false;  // versions 3 and 4 hold the IM sum
    bool adc_and_tsrc = false;    // version 4 holds the ADC and Tsrc
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (number == 1 && line.starts_with(version_prefix)) {
            const std::string_view given = line.substr(version_prefix.size());
            if (given == version || given == third_version) {
                form = third_form;
                im_sum_setting = true;
                adc_and_tsrc = given == version;
            } else if (given == second_version) {
                form = second_form;
            } else {
                parsed.unknown_version = true;
                return parsed;
            }
            versioned = true;
            continue;
        }
        if (line.empty() || line.front() == '#') continue;
        if (versioned && setting_line(line, parsed.settings, im_sum_setting, adc_and_tsrc)) continue;
        std::optional<Stage> stage = stage_line(line, form, !versioned, adc_and_tsrc);
        // An ADC is only ever the last stage: nothing comes after it.
        const bool after_adc = !parsed.stages.empty() && parsed.stages.back().adc;
        if (stage && parsed.stages.size() < max_stages && !after_adc) {
            parsed.stages.push_back(std::move(*stage));
        } else {
            parsed.skipped_lines.push_back(number);
        }
    }
    return parsed;
}

std::string skipped_notice(std::string_view file_name, const std::vector<std::size_t>& lines) {
    if (lines.empty()) return {};
    std::string notice = std::string(file_name) + (lines.size() == 1 ? ": skipped line " : ": skipped lines ");
    constexpr std::size_t room = 58;  // the whole notice stays within the status row
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string number = std::to_string(lines[i]);
        const std::string separator = i == 0 ? "" : ", ";
        if (notice.size() + separator.size() + number.size() > room) {
            notice += ", ...";
            break;
        }
        notice += separator + number;
    }
    return notice + " (not a stage)";
}

std::optional<std::string> lineup_path_for(std::string_view values_path) {
    const std::string_view name = console::file_name_of(values_path);
    const std::size_t name_start = values_path.size() - name.size();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    // A leading dot starts a hidden name, not an extension.
    const std::size_t dot = name.rfind('.');
    const std::size_t stem = dot == std::string_view::npos || dot == 0 ? name.size() : dot;
    std::string path(values_path.substr(0, name_start + stem));
    path += extension;
    if (path == values_path) return std::nullopt;
    return path;
}

}  // namespace noimd::lineup
