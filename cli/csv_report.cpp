#include "cli/csv_report.h"

#include <optional>
#include <vector>

#include "cli/figures.h"
#include "cli/json_report.h"

namespace noimd {

namespace {

std::string number(const std::optional<float>& value) { return value ? json_number(*value) : std::string(); }

void add_row(std::string& out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        out += fields[i];
    }
    out += "\r\n";
}

// One column: a figure of the lineup's table, or one of the stage's marks
// (its number, its name, whether it is passive, the kind of IP3 and of IP2
// entered, whether its levels are extrapolated), or the chain's IM sum.
enum class Mark { none, number, name, passive, ip3_entered, ip2_entered, extrapolated, im_sum };
struct Column {
    std::string heading;
    Mark mark = Mark::none;
    const lineup::LineupFigure* stage = nullptr;  // the stage rows' figure
    const lineup::LineupFigure* chain = nullptr;  // the chain row's figure
};

// The stage figures in the table's order, each mark after the figure it
// tells about, then the chain figures that no stage figure shares a name
// with; a chain figure of a stage figure's name fills that column in the
// chain row.
std::vector<Column> columns() {
    std::vector<Column> out = {{"Stage", Mark::number}, {"Name", Mark::name}};
    for (const lineup::LineupFigure& figure : lineup::lineup_figure_table) {
        if (figure.reach == lineup::Reach::stage) {
            out.push_back({lineup::csv_column(figure), Mark::none, &figure});
            if (&figure == &lineup::stage_figure("NF")) out.push_back({"passive", Mark::passive});
            if (&figure == &lineup::stage_figure("OIP3")) out.push_back({"IP3entered", Mark::ip3_entered});
            if (&figure == &lineup::stage_figure("OIP2")) out.push_back({"IP2entered", Mark::ip2_entered});
            if (&figure == &lineup::stage_figure("IM2")) out.push_back({"Extrapolated", Mark::extrapolated});
            continue;
        }
        Column* shared = nullptr;
        for (Column& column : out) {
            if (column.stage && column.stage->name == figure.name) shared = &column;
        }
        if (shared) shared->chain = &figure;
        else out.push_back({lineup::csv_column(figure), Mark::none, nullptr, &figure});
    }
    out.push_back({"IMsum", Mark::im_sum});
    return out;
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
    const std::vector<Column> table = columns();
    std::vector<std::string> fields;
    for (const Column& column : table) fields.push_back(column.heading);
    add_row(out, fields);
    const lineup::Figures& f = lineup.figures;
    for (std::size_t k = 0; k < lineup.stages.size(); ++k) {
        const lineup::Stage& stage = lineup.stages[k];
        fields.clear();
        for (const Column& column : table) {
            const char* ip3 = ip3_entered(stage);
            const char* ip2 = ip2_entered(stage);
            switch (column.mark) {
                case Mark::number: fields.push_back(std::to_string(k + 1)); break;
                case Mark::name: fields.push_back(csv_text_field(stage.name)); break;
                case Mark::passive: fields.push_back(f.stages[k].passive ? "yes" : "no"); break;
                case Mark::ip3_entered: fields.push_back(ip3 ? ip3 : ""); break;
                case Mark::ip2_entered: fields.push_back(ip2 ? ip2 : ""); break;
                case Mark::extrapolated: fields.push_back(f.stages[k].extrapolated ? "true" : "false"); break;
                case Mark::im_sum: fields.emplace_back(); break;
                case Mark::none:
                    fields.push_back(column.stage ? number(lineup::figure_value(*column.stage, lineup.stages, f, k))
                                                  : std::string());
                    break;
            }
        }
        add_row(out, fields);
    }
    // The chain as one row: its figures in the columns of their names.
    fields.clear();
    for (const Column& column : table) {
        if (column.mark == Mark::number) fields.push_back("chain");
        else if (column.mark == Mark::im_sum) fields.push_back(lineup::im_sum_name(f.settings.im_sum()));
        else fields.push_back(column.chain ? number(lineup::figure_value(*column.chain, lineup.stages, f)) : std::string());
    }
    add_row(out, fields);
    return out;
}

}  // namespace noimd
