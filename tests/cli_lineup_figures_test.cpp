// The lineup's figure table against every output that names its figures:
// the page, the JSON, the CSV, --get and the manual page.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/command_run.h"
#include "command_line_fixture.h"
#include "cli/json_report.h"
#include "console/text_screen.h"
#include "lineup/lineup_figure_table.h"
#include "lineup/lineup_layout.h"
#include "lineup/lineup_page.h"
#include "testsupport/screen_state.h"

namespace noimd {
namespace {

using lineup::LineupFigure;
using lineup::Reach;

// Empty pieces are kept, so text that ends in the separator gives one last empty part: "a\n\n"
// split at "\n" is "a", "", "". The size checks below count on that extra part. The separator must
// not be empty, or the loop would never move on.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// The text of member `name` in `object` (a number or null), or none.
std::optional<std::string> member(const std::string& object, std::string_view name) {
    // Appended piece by piece: GCC 12's -O3 -Wrestrict misreads a chain of
    // operator+ on a literal.
    std::string key = "\"";
    // The quotes, colon and blank belong to the key, so a name that is merely part of a longer one
    // does not match. The first match wins, which is why callers cut the text down to the right
    // part beforehand. A value with no ',' or '}' after it runs to the end of the text, as substr
    // clamps the oversized count.
    key.append(name).append("\": ");
    const std::size_t at = object.find(key);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t from = at + key.size();
    return object.substr(from, object.find_first_of(",}", from) - from);
}

// Text that is no number, or one outside the range of float, leaves the result at 0, because
// from_chars does not touch its output on failure. Callers sort out "null" before they get here.
float single_of(const std::string& text) {
    float value = 0.0f;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The stage objects of a lineup JSON (names without braces or quotes), then
// the chain's members.
struct LineupJson {
    std::vector<std::string> stages;
    std::string chain;
};

// Cuts by searching, not by parsing: the first "]" is taken as the end of the stage array, so no
// stage may contain one. Without any "]" the substr for the chain throws std::out_of_range.
LineupJson lineup_json(const std::string& json) {
    LineupJson parts;
    const std::size_t end = json.find("]");
    for (std::size_t at = json.find("{\"name\": "); at != std::string::npos && at < end;) {
        const std::size_t next = json.find("{\"name\": ", at + 1);
        // The last stage has no successor before the "]", so the smaller of the two positions ends
        // it there.
        parts.stages.push_back(json.substr(at, std::min(next, end) - at));
        at = next;
    }
    parts.chain = json.substr(end, json.find("\"units\"", end) - end);
    return parts;
}

// For a table of chains, every figure of the table: the JSON's member (null
// or a number), the CSV's field (empty or the same number), the --get line
// and the page's cell in either view all give the same value under the
// figure's one name.
TEST(LineupFigureTable, ThePageTheJsonTheCsvAndGetAgree) {
    // Each row needs one mark per stage. In the power sum row, for instance, adding the gains to
    // Pin=-5 gives 10, 8, 1 and 21; only the last passes its stage's op1db (18, none, 3, 20), so
    // only the fourth mark is "true".
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> extrapolated;  // each stage's mark in the JSON and the CSV
    } chains[] = {
        {"an LNA, a passive filter, a mixer, an IF amplifier by its OIP3",
         {"--stage", "g=15,nf=1.5,iip3=5,op1db=18,name=LNA", "--stage", "g=-2,name=filter", "--stage",
          "g=-7,nf=7,iip3=10,op1db=3,name=mixer", "--stage", "g=20,nf=3,oip3=35,op1db=20,name=IF", "Pin=-30",
          "SNR=10", "B=10"},
         {"false", "false", "false", "false"}},
        {"a stage without IP3 or OP1dB, a pad at 77 K, no Pin",
         {"--stage", "g=20,nf=2,name=amp", "--stage", "g=-3,name=pad", "--stage", "g=10,nf=6,oip3=30", "Tphys=77",
          "B=3"},
         {"false", "false", "false"}},
        {"no bandwidth: no Pn, no noise levels", {"--stage", "g=10,nf=2,oip3=30,op1db=12", "Pin=-5", "B=0"}, {"false"}},
        {"gains that overflow at stage 2", {"--stage", "g=3e38,nf=3,iip3=0", "--stage", "g=3e38,nf=3,iip3=0", "B=1"},
         {"false", "false"}},
        {"the second order by IIP2 and by OIP2 as a power sum, the IF amplifier past its OP1dB",
         {"--stage", "g=15,nf=1,iip3=5,iip2=40,op1db=18,name=LNA", "--stage", "g=-2,name=filter", "--stage",
          "g=-7,nf=7,iip3=10,iip2=55,op1db=3,name=mixer", "--stage", "g=20,nf=3,oip3=35,oip2=62,op1db=20,name=IF",
          "Pin=-5", "IMsum=power", "B=10"},
         {"false", "false", "false", "true"}},
        {"an IF-sampling receiver: an ADC by its NSD with an IIP2, a source at 50 K",
         {"--stage", "g=15,nf=1,iip3=5,iip2=40,op1db=18,name=LNA", "--stage", "g=-2", "--stage",
          "g=-7,nf=7,iip3=10,iip2=55,op1db=3", "--stage", "g=20,nf=3,oip3=35,op1db=20,name=IF", "--stage",
          "adc=4,nsd=-153,iip2=70,name=ADC", "Pin=-50", "SNR=10", "Tsrc=50", "B=10"},
         {"false", "false", "false", "false", "false"}},
        {"an ADC by its SNR and rate with an IIP3, clipping",
         {"--stage", "g=20,nf=3,oip3=35", "--stage", "adc=4,snr=70,rate=250,iip3=30", "Pin=-20", "B=10"},
         {"false", "true"}},
    };
    for (const auto& chain : chains) {
        SCOPED_TRACE(chain.name);
        // Every run and the page below start from these same arguments, so that all the outputs
        // describe one chain.
        std::vector<std::string> base = {"--print", "-n"};
        base.insert(base.end(), chain.arguments.begin(), chain.arguments.end());
        // Takes the options by value and appends the base to that copy; the base itself stays
        // unchanged for the next run.
        const auto with = [&](std::vector<std::string> options) {
            options.insert(options.end(), base.begin(), base.end());
            return options;
        };
        const Ran json = run_command(with({"--lineup", "--json"}));
        const Ran csv = run_command(with({"--lineup", "--csv"}));
        // The JSON comes first because its stage count sets which names are asked of --get and how
        // many CSV rows are expected.
        const LineupJson parts = lineup_json(json.out);

        // Every name --get takes for these stages, in one run.
        std::vector<const LineupFigure*> figures;
        // Runs parallel to `figures`: entry i of both, and line i of the --get output, belong to
        // the same request.
        std::vector<std::size_t> stages;
        std::string names;
        // The pass for k == 0 runs even when no stage was found, so the chain's figures are still
        // requested. They are taken in that pass only, while stage figures repeat for each k.
        for (std::size_t k = 0; k < parts.stages.size() || k == 0; ++k) {
            for (const LineupFigure& figure : lineup::lineup_figure_table) {
                if (figure.reach == Reach::chain && k > 0) continue;
                if (figure.reach == Reach::stage && k >= parts.stages.size()) continue;
                figures.push_back(&figure);
                stages.push_back(k);
                if (!names.empty()) names += ',';
                names += lineup::figure_path(figure, k);
            }
        }
        const Ran got = run_command(with({"--get", names}));
        const std::vector<std::string> lines = split(got.out, "\n");
        // Each figure ends its line with a newline, even one without a value, hence one more part
        // than figures. The fixed count is what makes indexing `lines` by figure valid.
        ASSERT_EQ(lines.size(), figures.size() + 1) << got.out;
        // Only a figure without a value fails --get, each with its reason.
        const bool all = std::find(lines.begin(), lines.end() - 1, "") == lines.end() - 1;
        EXPECT_EQ(got.status, all ? status_done : status_calculation_failed) << got.err;
        EXPECT_EQ(got.err.empty(), all) << got.err;

        const std::vector<std::string> rows = split(csv.out, "\r\n");
        // The header, one row per stage, the chain's row and the empty part after the last line
        // end: four stages make 7 parts, with the chain in row 5.
        ASSERT_EQ(rows.size(), parts.stages.size() + 3) << csv.out;
        const std::vector<std::string> header = split(rows[0], ",");
        const auto csv_field = [&](const LineupFigure& figure, std::size_t k) {
            const std::size_t column = static_cast<std::size_t>(
                std::find(header.begin(), header.end(), lineup::csv_column(figure)) - header.begin());
            // An ASSERT cannot be used in a function that returns a value, so the test goes on
            // after an unknown column. The bounds check below then yields "(none)", which shows up
            // as a mismatch instead of a read past the end.
            EXPECT_LT(column, header.size()) << lineup::csv_column(figure);
            const std::size_t row = figure.reach == Reach::chain ? parts.stages.size() + 1 : k + 1;
            const std::vector<std::string> fields = split(rows[row], ",");
            return column < fields.size() ? fields[column] : std::string("(none)");
        };

        // The page in both views, drawn as the page draws itself.
        std::vector<std::string> argv_text = base;
        argv_text.insert(argv_text.begin(), "noimd");
        // The pointers refer to the strings in `argv_text`, which must not change or go away while
        // they are in use. The closing null is not counted in the argument count.
        std::vector<char*> argv;
        for (std::string& argument : argv_text) argv.push_back(argument.data());
        argv.push_back(nullptr);
        const ParseResult line = parse_command_line(static_cast<int>(argv_text.size()), argv.data());
        ASSERT_TRUE(line.line) << line.error.message;
        lineup::ChainSettings settings;
        for (const SettingAssignment& setting : line.line->settings) setting.apply(settings);
        // Stays 0 when no B is assigned; with several assignments the last one counts.
        float B = 0.0f;
        for (const Assignment& assignment : line.line->assignments) {
            if (assignment.name == "B") B = assignment.value;
        }
        // Computed straight from the parsed stages rather than taken from the JSON, so the page is
        // a separate source to compare with.
        const lineup::Figures page_figures = lineup::lineup_figures(line.line->stages, settings, B);

        for (std::size_t i = 0; i < figures.size(); ++i) {
            const LineupFigure& figure = *figures[i];
            const std::size_t k = stages[i];
            SCOPED_TRACE(lineup::figure_path(figure, k));
            // A stage's text is narrowed to the figure's group first, since `member` returns the
            // first match and would otherwise pick up an equal name from an earlier group.
            const std::optional<std::string> in_json =
                member(figure.reach == Reach::chain ? parts.chain
                       : figure.group == lineup::StageGroup::own
                           ? parts.stages[k].substr(0, parts.stages[k].find("\"output\""))
                       : figure.group == lineup::StageGroup::output
                           ? parts.stages[k].substr(parts.stages[k].find("\"output\""))
                           : parts.stages[k].substr(parts.stages[k].find("\"shares\"")),
                       figure.name);
            ASSERT_TRUE(in_json) << json.out;
            const std::string field = csv_field(figure, k);
            // The comparison is on text, so both must print the same digits, not just nearly equal
            // values.
            EXPECT_EQ(*in_json, field.empty() ? "null" : field);
            EXPECT_EQ(lines[i], field);

            for (const lineup::View view : {lineup::View::Cascade, lineup::View::Levels, lineup::View::SecondOrder}) {
                // The reach is tested first because k is a stage index only for stage figures; a
                // chain figure carries k = 0 even if there are no stages.
                const bool adc_row = figure.reach == Reach::stage && line.line->stages[k].adc.has_value();
                // A figure need not appear in every view; without a cell there is nothing to
                // compare.
                const std::optional<lineup::FigureCell> cell = lineup::figure_cell(figure, view, k, adc_row);
                if (!cell) continue;
                console::TextScreen screen;
                lineup::draw_lineup_page(screen, {line.line->stages, settings, page_figures, B, view, "", nullptr});
                // The expected cell is formatted from the JSON's number read back as a float, so
                // the JSON has to carry enough digits to give the page's rounding.
                const std::optional<float> value =
                    *in_json == "null" ? std::nullopt : std::optional<float>(single_of(*in_json));
                // The mark overwrites the character before the number, "  21" becoming " ~21", so
                // a cell that can be marked needs a width that leaves at least one leading blank.
                std::string shown = figure.reach == Reach::chain
                                        ? lineup::total_text(figure.label, value)
                                        : lineup::cell_text(figure.number_template, value, cell->width);
                // A level extrapolated past compression: "~" just before the number.
                if (cell->marks_extrapolated && value && chain.extrapolated[k] == "true")
                    shown[shown.find_first_not_of(' ') - 1] = '~';
                EXPECT_EQ(testsupport::text_at(screen, cell->row, cell->column, shown.size()), shown);
            }
        }

        // The levels past compression are marked alike in the JSON and the CSV.
        const std::size_t mark = static_cast<std::size_t>(
            std::find(header.begin(), header.end(), "Extrapolated") - header.begin());
        ASSERT_LT(mark, header.size());
        // Checked before the loop, which indexes both vectors by the same k.
        ASSERT_EQ(chain.extrapolated.size(), parts.stages.size());
        for (std::size_t k = 0; k < parts.stages.size(); ++k) {
            // A missing member is an empty optional, which compares unequal to any string and so
            // fails here too.
            EXPECT_EQ(member(parts.stages[k], "Extrapolated"), chain.extrapolated[k]) << "stage " << k + 1;
            EXPECT_EQ(split(rows[k + 1], ",").at(mark), chain.extrapolated[k]) << "stage " << k + 1;
        }

        // A stage past the last: an empty line, why, status 3.
        std::string past = "lineup.";
        past.append(std::to_string(parts.stages.size() + 1)).append(".Pout");
        const Ran beyond = run_command(with({"--get", "lineup.1.G," + past}));
        // The first line of the big --get run stands in for lineup.1.G, so this holds only while
        // that figure leads the table.
        EXPECT_EQ(beyond.out, lines[0].empty() ? "\n\n" : split(got.out, "\n")[0] + "\n\n");
        const std::size_t n = parts.stages.size();
        // The message counts stages from 1 and has its own singular: a chain of one gives "lineup:
        // no stage 2 (1 stage)".
        EXPECT_EQ(beyond.err, "lineup: no stage " + std::to_string(n + 1) + " (" + std::to_string(n) +
                                  (n == 1 ? " stage)\n" : " stages)\n"));
        EXPECT_EQ(beyond.status, status_calculation_failed);
    }
}

// The manual page's table of the lineup's figures is the program's: every
// name reached as --get reaches it, with its unit, in the table's order.
TEST(LineupFigureTable, TheManualPageListsEveryFigure) {
    std::ifstream manual(std::string(NOIMD_SOURCE_DIR) + "/doc/noimd.1");
    ASSERT_TRUE(manual);
    std::string line;
    // If the heading is missing, this reads to the end of the page, nothing is listed, and the
    // comparison at the end fails.
    while (std::getline(manual, line) && line != ".Ss Lineup figures") {
    }
    std::vector<std::string> listed;
    while (std::getline(manual, line) && line != ".El") {
        if (!line.starts_with(".It lineup.")) continue;
        // Dropping the four characters of ".It " leaves the cells, which mdoc separates by "Ta":
        // the first is the name, the second the unit. Further cells are ignored.
        const std::vector<std::string> cells = split(line.substr(4), " Ta ");
        ASSERT_GE(cells.size(), 2u) << line;
        listed.push_back(cells[0] + " " + cells[1]);
    }
    std::vector<std::string> table;
    for (const LineupFigure& figure : lineup::lineup_figure_table) {
        // The manual writes a literal K for the stage number, so a stage figure is listed once,
        // not once per stage.
        const std::string path = figure.reach == Reach::chain ? lineup::figure_path(figure)
                                                              : "lineup.K." + std::string(figure.name);
        table.push_back(path + " " + std::string(figure.unit));
    }
    // Comparing ordered lists catches a missing, extra, repeated or misplaced entry as well as a
    // wrong unit.
    EXPECT_EQ(listed, table);
}

}  // namespace
}  // namespace noimd
