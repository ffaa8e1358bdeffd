#include "cli/csv_report.h"

#include <optional>
#include <vector>

#include "cli/figures.h"
#include "cli/json_report.h"

namespace noimd {

namespace {

constexpr const char* header[] = {
    "Stage",      "Name",        "G_dB",      "NF_dB",      "Passive",         "IIP3_dBm",     "OIP3_dBm",
    "IP3_entered", "OP1dB_dBm",  "IP1dB_dBm", "Grun_dB",    "NFrun_dB",        "IIP3run_dBm",  "IP1dBrun_dBm",
    "Pout_dBm",   "Noise_dBm",   "IM3_dBm",   "Headroom_dB", "NFshare_%",      "IP3share_%",   "P1dBshare_%",
    "T_K",        "Pn_dBm",      "DR_dB",     "Sensitivity_dBm", "Pin_dBm",    "SNR_dB",       "Tphys_K",
};
constexpr std::size_t columns = sizeof header / sizeof header[0];

std::string number(const std::optional<float>& value) { return value ? json_number(*value) : std::string(); }

void add_row(std::string& out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        out += fields[i];
    }
    out += "\r\n";
}

std::optional<float> chain_value(const LineupRun& lineup, const char* name) {
    const Figure* figure = find_figure(std::string("lineup.") + name);
    return figure ? lineup_figure_value(*figure, lineup) : std::nullopt;
}

}  // namespace

std::string csv_text_field(std::string_view text) {
    std::string field(text);
    if (!field.empty() && (field[0] == '=' || field[0] == '+' || field[0] == '-' || field[0] == '@'))
        field.insert(0, 1, '\'');
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string csv_lineup_report(const LineupRun& lineup) {
    std::string out;
    add_row(out, std::vector<std::string>(std::begin(header), std::end(header)));
    const lineup::Figures& f = lineup.figures;
    for (std::size_t k = 0; k < lineup.stages.size(); ++k) {
        const lineup::Stage& stage = lineup.stages[k];
        const lineup::StageFigures& r = f.stages[k];
        const char* entered = ip3_entered(stage);
        std::vector<std::string> fields = {
            std::to_string(k + 1),       csv_text_field(stage.name), json_number(stage.G),
            number(r.stage_NF),          r.passive ? "yes" : "no",   number(r.stage_IIP3),
            number(stage_oip3(stage, r)), entered ? entered : "",    number(stage.OP1dB),
            number(r.stage_IP1dB),       number(r.G),                number(r.NF),
            number(r.IIP3),              number(r.IP1dB),            number(r.levels.Pout),
            number(r.levels.Noise),      number(r.levels.IM3),       number(r.levels.Headroom),
            number(r.noise_share),       number(r.ip3_share),        number(r.p1db_share),
        };
        fields.resize(columns);
        add_row(out, fields);
    }
    // The chain as one block: its own G, NF, IP3 and compression points in
    // the stages' input columns; its totals and settings in the last ones.
    std::vector<std::string> chain(columns);
    chain[0] = "chain";
    chain[2] = number(f.G);
    chain[3] = number(f.NF);
    chain[5] = number(f.IIP3);
    chain[6] = number(f.OIP3);
    chain[8] = number(f.OP1dB);
    chain[9] = number(f.IP1dB);
    const char* last[] = {"T", "Pn", "DR", "Sensitivity", "Pin", "SNR", "Tphys"};
    for (std::size_t i = 0; i < std::size(last); ++i) chain[columns - std::size(last) + i] = number(chain_value(lineup, last[i]));
    add_row(out, chain);
    return out;
}

}  // namespace noimd
