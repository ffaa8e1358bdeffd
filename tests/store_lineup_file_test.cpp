// noimd.lineup: its text form with the program's number text, the parser's
// handling of lines it cannot read, the lineup name of a values file, and
// the file's load and save (created only once a lineup is entered, rewritten
// only when it changed).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "failure/run_failure.h"
#include "store/lineup_file.h"
#include "store/saved_values_file.h"
#include "lineup/lineup_file_form.h"
#include "testsupport/temp_directory.h"

namespace noimd {
namespace {

using lineup::Stage;
const std::optional<float> no_ip3 = std::nullopt;

// The three stages cover the awkward spots of the text form: a comma inside a name, an absent
// IIP3, an empty name and numbers with a fraction.
const std::vector<Stage> sample{
    {"LNA", 15.0f, 1.2f, 5.0f}, {"BP, 10 MHz", -2.0f, 2.0f, no_ip3}, {"", 0.5f, 0.0f, -12.25f}};
// The form written today, the third and second forms and the earlier
// headerless form of the same stages.
const std::string form_header =
    "# noimd lineup 4\n"
    "# G/dB,NF/dB (empty: passive),IIP3/dBm,OIP3/dBm (empty: none),OP1dB/dBm (empty: none),"
    "IIP2/dBm,OIP2/dBm (empty: none),FS/dBm (empty: not an ADC),NSD/dBFS/Hz,ADCSNR/dBFS,rate/MS/s,name\n";
// Each stage line has eleven commas before the name, one for each number field, and whatever
// follows the eleventh is the name, so "BP, 10 MHz" needs no quotes. The number text writes 0.5 as
// ".5". An NF of 0 is written as "0", because an empty field means a passive stage.
const std::string sample_text = form_header +
    "15,1.2,5,,,,,,,,,LNA\n"
    "-2,2,,,,,,,,,,BP, 10 MHz\n"
    ".5,0,-12.25,,,,,,,,,\n";
const std::string third_form_header =
    "# noimd lineup 3\n"
    "# G/dB,NF/dB (empty: passive),IIP3/dBm,OIP3/dBm (empty: none),OP1dB/dBm (empty: none),"
    "IIP2/dBm,OIP2/dBm (empty: none),name\n";
const std::string third_form_text = third_form_header +
    "15,1.2,5,,,,,LNA\n"
    "-2,2,,,,,,BP, 10 MHz\n"
    ".5,0,-12.25,,,,,\n";
const std::string second_form_header =
    "# noimd lineup 2\n"
    "# G/dB,NF/dB (empty: passive),IIP3/dBm,OIP3/dBm (empty: none),OP1dB/dBm (empty: none),name\n";
const std::string second_form_text = second_form_header +
    "15,1.2,5,,,LNA\n"
    "-2,2,,,,BP, 10 MHz\n"
    ".5,0,-12.25,,,\n";
// In this form three commas come before the name, and the first line is an ordinary comment that
// carries no number.
const std::string first_form_text =
    "# noimd lineup: G/dB,NF/dB,IIP3/dBm (empty: none),name\n"
    "15,1.2,5,LNA\n"
    "-2,2,,BP, 10 MHz\n"
    ".5,0,-12.25,\n";

// Checks both directions against fixed text, so that a writer and a parser with the same mistake
// cannot agree with each other unnoticed.
TEST(LineupFileForm, StagesAsTextAndBack) {
    EXPECT_EQ(lineup::lineup_file_text(sample), sample_text);
    const lineup::ParsedLineup parsed = lineup::parse_lineup_file(sample_text);
    EXPECT_TRUE(lineup::same_stages(parsed.stages, sample));
    EXPECT_TRUE(parsed.skipped_lines.empty());
    // An empty lineup keeps its header lines alone.
    EXPECT_EQ(lineup::lineup_file_text({}), form_header);
    // The earlier forms read as the same stages.
    for (const std::string& earlier : {first_form_text, second_form_text, third_form_text}) {
        // The parser has to pick the number of fields from the first line alone, as the stage
        // lines of the forms differ only in their count of commas.
        const lineup::ParsedLineup read = lineup::parse_lineup_file(earlier);
        EXPECT_TRUE(lineup::same_stages(read.stages, sample)) << earlier;
        EXPECT_TRUE(read.skipped_lines.empty()) << earlier;
    }
}

TEST(LineupFileForm, TheThirdFormKeepsTheSecondOrderAndTheImSum) {
    const std::vector<Stage> stages{
        {"LNA", 15.0f, 1.0f, 5.0f, std::nullopt, 18.0f, 40.0f},
        {"IF", 20.0f, 3.0f, std::nullopt, 35.0f, 20.0f, std::nullopt, 62.5f},
    };
    // Only settings that differ from a fresh ChainSettings are set here, and only those two appear
    // in the expected text, between the header and the stages. Settings left alone add no line.
    lineup::ChainSettings settings;
    settings.Pin = -50.0f;
    settings.IMsum = calc::ImSum::power;
    const std::string text = lineup::lineup_file_text(stages, settings);
    EXPECT_EQ(text, form_header + "Pin=-50\nIMsum=power\n15,1,5,,18,40,,,,,,LNA\n20,3,,35,20,,62.5,,,,,IF\n");
    // This is the same lineup with four fields fewer on each stage line. It must give equal stages
    // and settings, so that a file of the third form loses nothing when it is read.
    const lineup::ParsedLineup third = lineup::parse_lineup_file(
        third_form_header + "Pin=-50\nIMsum=power\n15,1,5,,18,40,,LNA\n20,3,,35,20,,62.5,IF\n");
    EXPECT_TRUE(lineup::same_stages(third.stages, stages));
    EXPECT_TRUE(lineup::same_settings(third.settings, settings));
    const lineup::ParsedLineup parsed = lineup::parse_lineup_file(text);
    EXPECT_TRUE(lineup::same_stages(parsed.stages, stages));
    EXPECT_TRUE(lineup::same_settings(parsed.settings, settings));
    EXPECT_TRUE(parsed.skipped_lines.empty());

    // Skipped lines are counted from 1 over the whole text, header included, so the first line of
    // a case is number 3. The same count is used in the other tables that put a header before
    // their lines.
    struct Case {
        const char* name;
        std::string lines;  // after the two header lines
        std::size_t stages;
        std::vector<std::size_t> skipped;
    };
    // An intercept may be given at the input or at the output, but a line with both is refused
    // whole. In the fourth case "Coherent" is accepted in spite of its capital, and the second
    // IMsum line is skipped as a repeat.
    const Case cases[] = {
        {"IIP2 and OIP2 together", "10,2,,,,40,60,a\n", 0, {3}},
        {"a second-form line is one field short", "10,2,,,,a\n", 0, {3}},
        {"not a number in OIP2", "10,2,,,,,x,a\n", 0, {3}},
        {"the IM sum in any case, once", "IMsum=Coherent\nIMsum=power\n", 0, {4}},
        {"an IM sum that is no such word", "IMsum=loud\nIMsum=\n", 0, {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const lineup::ParsedLineup read = lineup::parse_lineup_file(third_form_header + c.lines);
        EXPECT_EQ(read.stages.size(), c.stages);
        EXPECT_EQ(read.skipped_lines, c.skipped);
    }
    EXPECT_EQ(lineup::parse_lineup_file(form_header + "IMsum=Coherent\n").settings.IMsum, calc::ImSum::coherent);
    // The second form holds no IM sum.
    EXPECT_EQ(lineup::parse_lineup_file(second_form_header + "IMsum=power\n").skipped_lines,
              std::vector<std::size_t>{3});
}

TEST(LineupFileForm, TheFourthFormKeepsTheAdcAndTsrc) {
    std::vector<Stage> stages{{"IF", 20.0f, 3.0f, std::nullopt, 35.0f, 20.0f}, {"ADC", 0.0f, std::nullopt, 30.0f}};
    // make_adc comes first because it gives the stage its adc part, through which the two lines
    // below write. Its 4 turns up as the FS field of the expected text.
    lineup::make_adc(stages[1], 4.0f);
    stages[1].adc->ADCSNR = 70.0f;
    stages[1].adc->rate = 250.0f;
    lineup::ChainSettings settings;
    settings.Tsrc = 50.0f;
    const std::string text = lineup::lineup_file_text(stages, settings);
    // The ADC line reads as G 0, an empty NF, IIP3 30, four empty fields, FS 4, an empty NSD,
    // ADCSNR 70, rate 250 and the name. The noise stands in one form only, here as an SNR with its
    // rate.
    EXPECT_EQ(text, form_header + "Tsrc=50\n20,3,,35,20,,,,,,,IF\n0,,30,,,,,4,,70,250,ADC\n");
    const lineup::ParsedLineup parsed = lineup::parse_lineup_file(text);
    EXPECT_TRUE(lineup::same_stages(parsed.stages, stages));
    EXPECT_TRUE(lineup::same_settings(parsed.settings, settings));
    EXPECT_TRUE(parsed.skipped_lines.empty());

    struct Case {
        const char* name;
        std::string lines;  // after the two header lines
        std::size_t stages;
        std::vector<std::size_t> skipped;
    };
    // An ADC takes its noise either as an NSD or as an SNR with a rate, needs its full scale and
    // has a gain of 0. It also ends the chain, so a stage after it is skipped. Tsrc may be 0,
    // unlike Tphys, but not negative.
    const Case cases[] = {
        {"an ADC by its NSD", "0,,,,,,,4,-153,,,ADC\n", 1, {}},
        {"a stage after the ADC", "0,,,,,,,4,-153,,,ADC\n10,2,,,,,,,,,,a\n", 1, {4}},
        {"an ADC with an NF, an OP1dB or a gain", "0,25,,,,,,4,-153,,,a\n0,,,,3,,,4,-153,,,b\n1,,,,,,,4,-153,,,c\n", 0,
         {3, 4, 5}},
        {"both forms of the noise, an SNR without its rate", "0,,,,,,,4,-153,70,100,a\n0,,,,,,,4,,70,,b\n", 0, {3, 4}},
        {"the ADC's noise without its full scale", "10,2,,,,,,,-153,,,a\n", 0, {3}},
        {"a third-form line is four fields short", "10,2,,,,,,a\n", 0, {3}},
        {"Tsrc 0 K and below", "Tsrc=0\nTsrc=-1\n", 0, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const lineup::ParsedLineup read = lineup::parse_lineup_file(form_header + c.lines);
        EXPECT_EQ(read.stages.size(), c.stages);
        EXPECT_EQ(read.skipped_lines, c.skipped);
    }
    // The earlier forms hold no Tsrc.
    EXPECT_EQ(lineup::parse_lineup_file(third_form_header + "Tsrc=50\n").skipped_lines, std::vector<std::size_t>{3});
}

TEST(LineupFileForm, TheSecondFormKeepsEveryFieldAndTheSettings) {
    // The stages cover an intercept at the input, one at the output, and a passive stage with
    // neither, so that each optional field is seen both filled and empty.
    const std::vector<Stage> stages{
        {"LNA", 15.0f, 1.5f, 5.0f, std::nullopt, 18.0f},
        {"Filter", -2.0f, std::nullopt, std::nullopt},
        {"IF, 10.7", 20.0f, 3.0f, std::nullopt, 35.0f, 20.0f},
    };
    lineup::ChainSettings settings;
    settings.Pin = -30.0f;
    settings.Tphys = 150.5f;
    const std::string text = lineup::lineup_file_text(stages, settings);
    // The passive stage becomes "-2" and eleven commas before its name, with the NF left empty.
    // Tphys keeps its fraction, and both settings come before the first stage.
    EXPECT_EQ(text, form_header +
                        "Pin=-30\nTphys=150.5\n15,1.5,5,,18,,,,,,,LNA\n-2,,,,,,,,,,,Filter\n20,3,,35,20,,,,,,,IF, 10.7\n");
    const lineup::ParsedLineup parsed = lineup::parse_lineup_file(text);
    EXPECT_TRUE(lineup::same_stages(parsed.stages, stages));
    EXPECT_TRUE(lineup::same_settings(parsed.settings, settings));
    EXPECT_TRUE(parsed.skipped_lines.empty());
    EXPECT_FALSE(parsed.unknown_version);

    // A five-field line of the earlier form names its stage "18,LNA"; with
    // the header it is the same line's OP1dB.
    const lineup::ParsedLineup first = lineup::parse_lineup_file("15,1.5,5,18,LNA\n");
    ASSERT_EQ(first.stages.size(), 1u);
    EXPECT_EQ(first.stages[0].name, "18,LNA");
    // The additional empty field is the OIP3, so 18 now stands fifth, where this form keeps the
    // OP1dB.
    const lineup::ParsedLineup second = lineup::parse_lineup_file(second_form_header + "15,1.5,5,,18,LNA\n");
    ASSERT_EQ(second.stages.size(), 1u);
    EXPECT_EQ(second.stages[0].name, "LNA");
    EXPECT_EQ(second.stages[0].OP1dB, 18.0f);
}

TEST(LineupFileForm, SecondFormLinesThatAreNotReadAreSkippedByNumber) {
    struct Case {
        const char* name;
        std::string lines;  // after the two header lines
        std::size_t stages;
        std::vector<std::size_t> skipped;
    };
    // In the settings case that skips four lines, "pin=1" shows that the name of a setting must
    // match in case. An empty value such as "Pin=" is an error and does not clear the setting.
    const Case cases[] = {
        {"an empty NF is a passive stage", "-2,,,,,Pad\n", 1, {}},
        {"IIP3 and OIP3 together", "10,2,5,15,,a\n", 0, {3}},
        {"one field too few", "10,2,5,15,a\n", 0, {3}},
        {"an empty G", ",2,,,,a\n", 0, {3}},
        {"not a number in OP1dB", "10,2,,,x,a\n", 0, {3}},
        {"settings, each once", "Pin=-20\nSNR=10\nTphys=77\n", 0, {}},
        {"a setting given twice keeps the first", "Pin=-20\nPin=-10\n", 0, {4}},
        {"a Tphys not above 0", "Tphys=0\nTphys=-3\n", 0, {3, 4}},
        {"an unknown setting and a bad value", "Gain=3\nPin=\nSNR=x\npin=1\n", 0, {3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const lineup::ParsedLineup parsed = lineup::parse_lineup_file(second_form_header + c.lines);
        EXPECT_EQ(parsed.stages.size(), c.stages);
        EXPECT_EQ(parsed.skipped_lines, c.skipped);
    }
    EXPECT_EQ(lineup::parse_lineup_file(second_form_header + "Pin=-20\nPin=-10\n").settings.Pin, -20.0f);
    // An empty NF must stay empty when read. Turning it into 0 would make a passive stage a
    // noiseless one.
    EXPECT_EQ(lineup::parse_lineup_file(second_form_header + "-2,,,,,Pad\n").stages[0].NF, std::nullopt);
    // Settings belong to the second form only.
    EXPECT_EQ(lineup::parse_lineup_file("Pin=-20\n").skipped_lines, std::vector<std::size_t>{1});

    // The header counts only as the first line; a version this program does
    // not know is not read at all.
    // Below a blank first line the same text is the earlier form, where an
    // empty NF is no stage.
    EXPECT_FALSE(lineup::parse_lineup_file("\n# noimd lineup 2\n-2,,,,,a\n").unknown_version);
    EXPECT_EQ(lineup::parse_lineup_file("\n# noimd lineup 2\n-2,,,,,a\n").skipped_lines,
              std::vector<std::size_t>{3});
    // The stage line is well formed for the fourth form, so the empty stage list comes from the
    // number in the header and not from the line.
    const lineup::ParsedLineup newer = lineup::parse_lineup_file("# noimd lineup 5\n10,2,,,,,,,,,,a\n");
    EXPECT_TRUE(newer.unknown_version);
    EXPECT_TRUE(newer.stages.empty());
    EXPECT_TRUE(lineup::parse_lineup_file("# noimd lineup 2\r\n10,2,,,,a\r\n").skipped_lines.empty());
}

TEST(LineupFileForm, LinesThatAreNoStageAreSkippedByNumber) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t stages;
        std::vector<std::size_t> skipped;
    };
    // The range cases mark the limits of a single: 1e39 is too large and 1E-50 would become 0, so
    // both are refused, while subnormals such as 1.401298E-45 are kept because the program itself
    // can write them. A name may have 10 characters; one of 11 is refused, not shortened.
    const Case cases[] = {
        {"comments, blank lines and CR LF ends", "# a comment\n\n15,1.2,5,LNA\r\n\r\n-2,2,,Pad\r\n", 2, {}},
        {"no line end after the last line", "15,1.2,5,LNA", 1, {}},
        {"one field too few", "1,2,3\n", 0, {1}},
        {"an empty G", ",2,,a\n", 0, {1}},
        {"an empty NF", "1,,3,a\n", 0, {1}},
        {"not a number", "x,2,,a\n1,2,3x,a\n1,2,&H10,a\n", 0, {1, 2, 3}},
        {"blanks around a number", " 1,2,,a\n1 ,2,,a\n", 0, {1, 2}},
        {"beyond the single range", "1e39,2,,a\n1E-50,2,,a\n", 0, {1, 2}},
        {"a subnormal single as number_text writes it", "9.99995E-41,1.401298E-45,,a\n", 1, {}},
        {"infinity and NaN", "inf,2,,a\nnan,2,,a\n", 0, {1, 2}},
        {"forms number_text and people write", "+1.5,-.5,1E+07,a\n2.,1e-3,-3,b\n", 2, {}},
        {"a name of 11 characters", "1,2,,ABCDEFGHIJK\n1,2,,ABCDEFGHIJ\n", 1, {1}},
        {"a name that is not plain ASCII", "1,2,,\xC3\xA4\n1,2,,tab\there\n", 0, {1, 2}},
        {"a damaged line among good ones", "1,2,,a\ngarbage\n3,4,,c\n", 2, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const lineup::ParsedLineup parsed = lineup::parse_lineup_file(c.text);
        EXPECT_EQ(parsed.stages.size(), c.stages);
        EXPECT_EQ(parsed.skipped_lines, c.skipped);
    }

    std::string thirteen;
    // Each stage gets its own number as gain, so that the gains tell which stages were kept.
    for (int i = 1; i <= 13; ++i) thirteen += std::to_string(i) + ",1,,\n";
    const lineup::ParsedLineup parsed = lineup::parse_lineup_file(thirteen);
    EXPECT_EQ(parsed.stages.size(), 12u);
    // A lineup holds twelve stages. The last one kept has gain 12, so it is the thirteenth line
    // that is dropped and reported, not an earlier one.
    EXPECT_EQ(parsed.stages.back().G, 12.0f);
    EXPECT_EQ(parsed.skipped_lines, std::vector<std::size_t>{13});
    const lineup::ParsedLineup comma_name = lineup::parse_lineup_file("1,2,,a,b,c\n");
    ASSERT_EQ(comma_name.stages.size(), 1u);
    EXPECT_EQ(comma_name.stages[0].name, "a,b,c");
}

TEST(LineupFileForm, SkippedNotice) {
    EXPECT_EQ(lineup::skipped_notice("noimd.lineup", {}), "");
    EXPECT_EQ(lineup::skipped_notice("noimd.lineup", {3}), "noimd.lineup: skipped line 3 (not a stage)");
    EXPECT_EQ(lineup::skipped_notice("noimd.lineup", {2, 5}), "noimd.lineup: skipped lines 2, 5 (not a stage)");
    std::vector<std::size_t> many;
    // A hundred numbers of three digits with their separators would take nearly 500 characters.
    // The notice has to break off the list and still close with its reason.
    for (std::size_t i = 100; i < 200; ++i) many.push_back(i);
    const std::string notice = lineup::skipped_notice("noimd.lineup", many);
    EXPECT_LE(notice.size(), 76u) << notice;  // the status row from column 4
    EXPECT_NE(notice.find(", ... (not a stage)"), std::string::npos) << notice;
}

TEST(LineupFileForm, LineupPathOfAValuesFile) {
    // Only the last extension of the last component is replaced, so "run.2.dat" keeps its ".2" and
    // the dot in "dir.d" is left alone. The leading dot of ".noimd" starts a name and not an
    // extension. Paths that end in no file name give no lineup path.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"noimd.dat", "noimd.lineup"},
        {"values", "values.lineup"},
        {"dir.d/values", "dir.d/values.lineup"},
        {"/tmp/x/run.2.dat", "/tmp/x/run.2.lineup"},
        {".noimd", ".noimd.lineup"},
        {"trailing.", "trailing.lineup"},
        {"kept.lineup", std::nullopt},   // it would be the values file itself
        {"dir/kept.lineup", std::nullopt},
        {"dir/", std::nullopt},
        {"..", std::nullopt},
    };
    for (const auto& [values, expected] : cases) {
        SCOPED_TRACE(values);
        EXPECT_EQ(lineup::lineup_path_for(values), expected);
    }
}

// A checked fresh directory, removed afterwards.
class TempDir : public testsupport::TempDirectory {
public:
    TempDir() : TempDirectory("noimd-lineup") {}
    // Lists whatever is in the directory, so a temporary file left by a save shows up. The
    // iterator gives no fixed order, which does not matter as long as the expected lists hold a
    // single name.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(path())) found.push_back(entry.path().filename());
        return found;
    }
};

using testsupport::read_file;
using testsupport::write_file;

TEST(LineupFile, CreatedOnlyOnceALineupIsEnteredAndReadBack) {
    TempDir dir;
    const std::string path = dir.file("noimd.lineup");
    lineup::LineupState state;
    // A file that does not exist is the normal first start: no notice, and file_exists stays
    // false. That flag later decides whether an empty lineup is worth writing.
    load_lineup(state, path);
    EXPECT_FALSE(state.file_exists);
    EXPECT_EQ(state.file_notice, "");
    save_lineup(state, path);
    EXPECT_EQ(read_file(path), std::nullopt) << "no lineup entered, no file";

    // A stage added and removed again is no lineup either.
    state.stages.push_back({});
    state.stages.clear();
    save_lineup(state, path);
    EXPECT_EQ(read_file(path), std::nullopt);

    state.stages = sample;
    save_lineup(state, path);
    EXPECT_EQ(read_file(path), sample_text);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"noimd.lineup"}) << "no temporary file left";

    lineup::LineupState again;
    load_lineup(again, path);
    EXPECT_TRUE(again.file_exists);
    EXPECT_TRUE(lineup::same_stages(again.stages, sample));
    // The state compares itself with what was loaded, so straight after a load there is nothing to
    // save.
    EXPECT_FALSE(again.needs_saving());

    // Once the file exists, removing every stage is a change that is kept,
    // and the file keeps its permission bits.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    again.stages.clear();
    // The lineup is as empty as in the first save of this test, but now a file exists, so the
    // header lines are written. Skipping this save would bring the removed stages back at the next
    // start.
    save_lineup(again, path);
    EXPECT_EQ(read_file(path), lineup::lineup_file_text({}));
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // A save that puts a new file in place of the old one has to carry the mode over; otherwise a
    // file made private by its user would open up to others.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"noimd.lineup"});
}

TEST(LineupFile, ADamagedFileIsReportedAndKeptUntilTheLineupChanges) {
    TempDir dir;
    const std::string path = dir.file("noimd.lineup");
    const std::string damaged = "15,1.2,5,LNA\nthis is no stage\n-2,2,,Pad\n1,2\n";
    write_file(path, damaged);
    lineup::LineupState state;
    load_lineup(state, path);
    EXPECT_EQ(state.stages.size(), 2u);
    EXPECT_EQ(state.file_notice, "noimd.lineup: skipped lines 2, 4 (not a stage)");
    save_lineup(state, path);
    EXPECT_EQ(read_file(path), damaged) << "unchanged lineup, file not rewritten";

    // Any change to the stages makes the state differ from what was loaded, and the next save then
    // rewrites the whole file. The two unreadable lines are not carried over, and as the notice no
    // longer fits the file it is cleared.
    state.stages[1].G = -3.0f;
    save_lineup(state, path);
    // Written in today's form at the first change.
    EXPECT_EQ(read_file(path), form_header + "15,1.2,5,,,,,,,,,LNA\n-3,2,,,,,,,,,,Pad\n");
    EXPECT_EQ(state.file_notice, "");
}

TEST(LineupFile, SettingsAloneAreALineupToKeep) {
    TempDir dir;
    const std::string path = dir.file("noimd.lineup");
    lineup::LineupState state;
    load_lineup(state, path);
    // With no stage entered, a single setting has to be enough to create the file.
    state.settings.SNR = 10.0f;
    EXPECT_TRUE(state.needs_saving());
    save_lineup(state, path);
    EXPECT_EQ(read_file(path), form_header + "SNR=10\n");
    lineup::LineupState again;
    load_lineup(again, path);
    EXPECT_EQ(again.settings.SNR, 10.0f);
    EXPECT_FALSE(again.needs_saving());
    again.settings.SNR.reset();
    EXPECT_TRUE(again.needs_saving()) << "a setting taken away is a change";
}

TEST(LineupFile, ANewerFormIsNotRead) {
    TempDir dir;
    const std::string path = dir.file("noimd.lineup");
    // A form with a higher number may mean something else by the same fields, so none of it is
    // read. file_exists is still true, as the file is there.
    write_file(path, "# noimd lineup 5\n15,1.2,5,,,,,,,,,,LNA\n");
    lineup::LineupState state;
    load_lineup(state, path);
    EXPECT_TRUE(state.file_exists);
    EXPECT_TRUE(state.stages.empty());
    EXPECT_EQ(state.file_notice, "noimd.lineup was not read: a newer lineup form than this program's");
    save_lineup(state, path);
    EXPECT_EQ(read_file(path), "# noimd lineup 5\n15,1.2,5,,,,,,,,,,LNA\n") << "unchanged, not rewritten";
}

// What a file may hold at any moment of a save in place, and a byte-order
// mark some editors write, all read as a whole lineup without a notice.
TEST(LineupFile, AByteOrderMarkAndTheStatesOfASaveInPlaceReadWhole) {
    TempDir dir;
    const std::string path = dir.file("noimd.lineup");
    // Each text is the sample with something added that is not part of the lineup. In the second
    // case the first line is cut off, so the mark stands right before the "15" of the first stage;
    // left in place, it would make that number unreadable.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a byte-order mark", "\xEF\xBB\xBF" + sample_text},
        {"a byte-order mark before the first stage of the earlier form",
         "\xEF\xBB\xBF" + first_form_text.substr(first_form_text.find('\n') + 1)},
        {"the new text padded with line feeds, not yet cut", sample_text + std::string(40, '\n')},
        {"space reserved by zero bytes, the new text not yet written", sample_text + std::string(30, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(path, c.text);
        lineup::LineupState state;
        load_lineup(state, path);
        EXPECT_TRUE(lineup::same_stages(state.stages, sample));
        EXPECT_EQ(state.file_notice, "");
    }
    // Anywhere but at the end, a zero byte is part of a line.
    write_file(path, sample_text + std::string(1, '\0') + "1,2,,x\n");
    lineup::LineupState state;
    load_lineup(state, path);
    EXPECT_EQ(state.stages.size(), 3u);
    EXPECT_EQ(state.file_notice, "noimd.lineup: skipped line 6 (not a stage)");  // after the two header lines
}

TEST(LineupFile, FilesThatAreNotReadAreNamedOnTheStatusRow) {
    TempDir dir;
    const std::string directory = dir.file("noimd.lineup");
    // A directory in the file's place cannot be read as a lineup whoever runs the test, whereas a
    // permission bit would not stop root.
    std::filesystem::create_directory(directory);
    lineup::LineupState state;
    load_lineup(state, directory);
    EXPECT_TRUE(state.file_exists);
    EXPECT_TRUE(state.stages.empty());
    EXPECT_EQ(state.file_notice, "noimd.lineup was not read: Not a regular file");

    const std::string big = dir.file("big.lineup");
    // The filler is one long comment line, so the text would parse without a complaint and only
    // its size can be the reason for the refusal. Unlike the values file, which is read up to the
    // bound, a lineup that is too large is not read at all.
    write_file(big, "15,1.2,5,LNA\n" + std::string(70000, '#'));
    lineup::LineupState large;
    load_lineup(large, big);
    EXPECT_TRUE(large.stages.empty());
    EXPECT_EQ(large.file_notice, "big.lineup was not read: larger than 64 KiB");
    save_lineup(large, big);
    EXPECT_EQ(std::filesystem::file_size(big), 13u + 70000u);

    // A file that was not read is not replaced, whatever the lineup became,
    // and the notice for a changed lineup says so.
    large.stages = sample;
    large.settings.SNR = 10.0f;
    // The refusal is a return value and not an exception, as it is the expected answer for a state
    // whose load failed. The unchanged size shows that the file was left alone.
    EXPECT_FALSE(save_lineup(large, big));
    EXPECT_EQ(std::filesystem::file_size(big), 13u + 70000u);
    EXPECT_EQ(large.unsaved_notice, "big.lineup was not read: changes will not be saved");
    state.stages = sample;
    EXPECT_FALSE(save_lineup(state, directory));
    EXPECT_TRUE(std::filesystem::is_directory(directory));

    // A write that cannot be made raises RunFailure and leaves the old file.
    lineup::LineupState fresh;
    // This state never loaded the path, so nothing holds the save back and it runs into the
    // directory itself.
    fresh.stages = sample;
    EXPECT_THROW(save_lineup(fresh, directory), RunFailure);
    EXPECT_TRUE(std::filesystem::is_directory(directory));
}

// A long name is shortened at its start, so that the notice keeps its
// reason whole on the status row (76 columns from column 4).
TEST(LineupFile, ALongNameIsShortenedNotTheReason) {
    TempDir dir;
    // The name has 233 + 7 = 240 characters, far more than the row but still within the 255 that
    // common file systems allow, also with the "x" put before it below.
    const std::string name = std::string(233, 'n') + ".lineup";
    std::filesystem::create_directory(dir.file(name));
    lineup::LineupState state;
    load_lineup(state, dir.file(name));
    const std::string reason = " was not read: Not a regular file";
    // The reason takes 33 characters, the dots 3 and ".lineup" 7, which leaves 76 - 43 = 33 for
    // the tail of the name. The notice thus fills the row exactly.
    EXPECT_EQ(state.file_notice, "..." + std::string(76 - reason.size() - 3 - 7, 'n') + ".lineup" + reason);
    // The unsaved notice is already set by the load, before any save is tried, and is shortened by
    // the same rule.
    EXPECT_EQ(state.unsaved_notice.size(), 76u);
    EXPECT_TRUE(state.unsaved_notice.ends_with(".lineup was not read: changes will not be saved"));

    // The second line is no stage, which brings up the other kind of notice. Its list of lines and
    // its reason must also stay whole while the name gives way.
    write_file(dir.file("x" + name), "15,1.2,5,LNA\nno stage\n");
    lineup::LineupState skipped;
    load_lineup(skipped, dir.file("x" + name));
    EXPECT_LE(skipped.file_notice.size(), 76u);
    EXPECT_TRUE(skipped.file_notice.ends_with(".lineup: skipped line 2 (not a stage)")) << skipped.file_notice;
}

}  // namespace
}  // namespace noimd
