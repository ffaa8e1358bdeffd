#include "lineup/lineup_file_form.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "console/number_text.h"
#include "console/path_name.h"

namespace noimd::lineup {

namespace {

constexpr std::string_view header = "# noimd lineup: G/dB,NF/dB,IIP3/dBm (empty: none),name";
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

std::optional<Stage> stage_line(std::string_view line) {
    std::string_view fields[3];
    for (std::string_view& field : fields) {
        const std::size_t comma = line.find(',');
        if (comma == std::string_view::npos) return std::nullopt;
        field = line.substr(0, comma);
        line.remove_prefix(comma + 1);
    }
    Stage stage;
    const std::optional<float> G = number_field(fields[0]);
    const std::optional<float> NF = number_field(fields[1]);
    if (!G || !NF || !acceptable_name(line)) return std::nullopt;
    stage.G = *G;
    stage.NF = *NF;
    if (!fields[2].empty()) {
        stage.IIP3 = number_field(fields[2]);
        if (!stage.IIP3) return std::nullopt;
    }
    stage.name = std::string(line);
    return stage;
}

}  // namespace

std::string lineup_file_text(const std::vector<Stage>& stages) {
    using console::number_text;
    std::string text(header);
    text += '\n';
    for (const Stage& stage : stages) {
        text += number_text(stage.G) + ',' + number_text(stage.NF) + ',';
        if (stage.IIP3) text += number_text(*stage.IIP3);
        text += ',' + stage.name + '\n';
    }
    return text;
}

ParsedLineup parse_lineup_file(std::string_view text) {
    ParsedLineup parsed;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        std::optional<Stage> stage = stage_line(line);
        if (stage && parsed.stages.size() < max_stages) {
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
