// The printed report against the program itself: the same values typed on
// the scripted console, Enter in panels 1, 2 and 3, must leave the screen
// the report prints, cell for cell, and the memory its JSON shows.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/temp_directory.h"
#include "testsupport/filled_values.h"
#include "testsupport/scripted_backend.h"
#include "cli/command_line.h"
#include "cli/command_run.h"
#include "command_line_fixture.h"
#include "cli/csv_report.h"
#include "cli/figures.h"
#include "cli/get_report.h"
#include "cli/json_report.h"
#include "store/lineup_file.h"
#include "cli/print_run.h"
#include "lifetime/program.h"
#include "store/saved_values_file.h"
#include "cli/screen_report.h"
#include "lineup/lineup_file_form.h"
#include "lineup/lineup_layout.h"

namespace noimd {
namespace {

namespace keys = console::keys;
using console::TextScreen;

// A checked fresh directory, removed afterwards.
class TempDir : public testsupport::TempDirectory {
public:
    TempDir() : TempDirectory("noimd-print") {}
};

// Binary mode keeps the CR LF of the values file as written. A file that cannot be opened gives an
// empty string, not an error, so callers compare against non-empty text to notice a file that was
// never made.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

// Runs the real parser over the arguments, so names in any letter case and the number reader's
// forms are handled as on a command line. The vector is taken by value because the parser wants
// writable char pointers. A line the parser refuses fails the test with its message and gives an
// empty list.
std::vector<Assignment> assignments_of(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"noimd", "--print"});
    std::vector<char*> argv;
    // The pointers refer to the strings inside `arguments`, so nothing may be inserted there after
    // this loop. No null pointer is added at the end of argv; the count passed below is its only
    // bound.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    const ParseResult parsed = parse_command_line(static_cast<int>(argv.size()), argv.data());
    EXPECT_TRUE(parsed.line) << parsed.error.message;
    return parsed.line ? parsed.line->assignments : std::vector<Assignment>{};
}

// Keys as text: '>' is Right, '\r' Enter; every other character is itself.
void type(console::ScriptedBackend& backend, std::string_view script) {
    for (const char c : script) backend.key(c == '>' ? keys::Right : keys::ch(c));
}

// What the interactive side leaves behind: the last screen and the bytes on disk. The comparison
// needs both, since a value can be right in memory and wrong on the screen, or the reverse.
struct Typed {
    TextScreen screen;
    std::string saved;  // the values file F7 wrote
};

// Starts the program on `file_contents` (none when empty), types the script
// (which ends with Enter in panel 3), and leaves with F7.
Typed typed_run(const std::string& file_contents, std::string_view script) {
    // The directory must outlive the run and the read of the saved file. The return statement
    // builds its result before `dir` is destroyed, so the file is still there when read_file opens
    // it.
    TempDir dir;
    const std::string path = dir.file("noimd.dat");
    // The temporary stream is closed at the end of this statement, so the whole content is on disk
    // before run_program opens the path.
    if (!file_contents.empty()) std::ofstream(path, std::ios::binary) << file_contents;
    console::ScriptedBackend backend;
    type(backend, script);
    backend.key(keys::F7);
    EXPECT_EQ(run_program(backend, path), 0);
    // A key left over would mean that the program ended before the script did, and the screen
    // compared later would belong to an earlier state.
    EXPECT_FALSE(backend.events_left());
    return {backend.shown(), read_file(path)};
}

// The report's side of the comparison. The file text is parsed straight from memory, and the
// number of fields it held goes along to run_print, which needs it to tell a value that was read
// from a zero that only stands in for one. An empty text stands for a start without a file.
PrintRun printed_run(const std::string& file_contents, const std::vector<std::string>& arguments) {
    SavedValues values;
    const int fields_read = read_values_from(file_contents, values).stored;
    return run_print(values, assignments_of(arguments), fields_read);
}

// Gives one colour character per column, with '.' wherever the text is a space. Text "a b" in the
// colours "333" becomes "3.3". Two rows that differ only in the colour of their blanks therefore
// compare equal.
std::string shown_colours(const TextScreen& screen, int row) {
    std::string colours = screen.row_attributes(row);
    const std::string text = screen.row_text(row);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') colours[i] = '.';
    }
    return colours;
}

// One set of values in two notations. `arguments` and `keys` must describe the same entries on top
// of the same `file`, since the test has no other link between the two sides; whoever changes one
// has to change the other.
struct Case {
    const char* name;
    std::string file;  // loaded at start; empty: no file
    std::vector<std::string> arguments;
    std::string keys;  // the same values typed, then Enter in each panel
};

// A reference, so nothing is copied during static initialisation. The text itself is first read
// when a test calls cases() or printed_run.
const std::string& sample_file = testsupport::filled_values_line;

// A script reads as panel, field letter, number, Enter: "1i-20\r" opens panel 1 and sets Pi to
// -20. The extra "\r" after a panel's last entry calculates it, and '>' moves to the next panel.
// In panel 3 the digits 1 and 2 choose Poff and Pon, so "25\r" sets Pon to 5, while "11\r2\r" sets
// Poff to 1 and answers the Pon prompt that follows with 2.
std::vector<Case> cases() {
    return {
        {"the README's values from a first start",
         "",
         {"Pi=-20", "IM=-60", "G=10", "Pix=-40", "B=10", "NF=6", "Poff=1", "Pon=2", "ENR=15", "NF2=10",
          "G1=20"},
         // Pon is 0 when Poff is typed, so the Pon prompt follows at once.
         "1i-20\rm-60\rg10\rx-40\r\r>b10\rn6\r\r>11\r2\re15\rn10\rg20\r\r"},
        {"loaded values and results, a few changed; the IM sign rule and T to NF",
         sample_file,
         {"im=12", "T=290", "PON=5", "g1=13"},
         "1m12\r\r>t290\r\r>25\rg13\r\r"},
        {"the number reader's other forms; NF to T",
         sample_file,
         {"Pi=-1.5E1", "Pix=&HFFFF", "B=1d3", "NF=3", "ENR=  7.5  ", "NF2=2#"},
         "1i-1.5E1\rx&HFFFF\r\r>b1d3\rn3\r\r>e  7.5  \rn2#\r\r"},
        {"IMx above -30 dBc: the asterisks",
         sample_file,
         {"Pi=-10", "IM=-20", "Pix=-5"},
         "1i-10\rm-20\rx-5\r\r>\r>\r"},
    };
}

// Runs each case through both paths and compares three things: the text of each row but the two
// that carry marks, the colours of what is visible, and the saved form of the values. The last
// catches a difference too small for the digits on the screen.
TEST(PrintReport, EqualsTheScreenAfterTheSameTyping) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const Typed typed = typed_run(c.file, c.keys);
        const PrintRun printed = printed_run(c.file, c.arguments);
        EXPECT_TRUE(printed.failures.empty());
        for (int row = 1; row <= console::screen_rows; ++row) {
            if (row == 2 || row == 5) continue;  // the marks: menu level against panel 3
            SCOPED_TRACE("row " + std::to_string(row));
            EXPECT_EQ(printed.screen.row_text(row), typed.screen.row_text(row));
            // Colours of what shows; a blank looks the same in every colour
            // (the prompt's cleared run is blank in the panel colour).
            EXPECT_EQ(shown_colours(printed.screen, row), shown_colours(typed.screen, row));
        }
        // The menu level's marks: the title underline, no panel dashes.
        EXPECT_EQ(printed.screen.row_text(2).substr(24, 29), " " + std::string(27, '-') + " ");
        // With no panel chosen row 5 has no dashes at all, so the whole 80 columns must be blank.
        // The typed screen cannot serve as the model here, because it was left in panel 3.
        EXPECT_EQ(printed.screen.row_text(5), std::string(80, ' '));
        // The memory behind it: F7 there writes what a save here would.
        EXPECT_EQ(write_form(printed.values), typed.saved);
    }
}

// Checks the plain text form of the screen, using the sample values without any changes: the
// number of rows, the trimming of trailing blanks, and the characters used for the shade.
TEST(PrintReport, TextIsThirtyTrimmedRowsInUtf8OrStandIns) {
    const PrintRun run = printed_run(sample_file, {});
    const std::string utf8 = screen_text(run.screen, console::GlyphTable::utf8());
    std::vector<std::string> rows;
    std::istringstream lines(utf8);
    // getline drops the line ends, and a line end after the last row adds no further element, so
    // 30 rows come out whether or not the text ends with one.
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 30u);
    // The shade U+2591 takes three bytes in UTF-8, so the first six bytes are the first two cells
    // of the row.
    EXPECT_EQ(rows[0].substr(0, 6), "\u2591\u2591");
    EXPECT_EQ(rows[2], "");
    EXPECT_EQ(rows[29], "    < F1 > : info            < F7 > : exit                            QELTA");
    for (const std::string& row : rows) {
        // The test for an empty row comes first because back() has no meaning on an empty string;
        // blank rows are trimmed down to nothing.
        EXPECT_TRUE(row.empty() || row.back() != ' ') << row;
        // The text must hold no terminal escape sequences, so that it can go to a file or a pipe.
        EXPECT_EQ(row.find('\x1b'), std::string::npos);
    }
    // In a locale without the shade the stand-in takes its place.
    const std::string plain = screen_text(run.screen, console::GlyphTable::current_locale());
    EXPECT_EQ(plain.substr(0, 25), std::string(24, '#') + " ");
}

// A failed calculation leaves only its own block empty.
TEST(PrintReport, AFailureEmptiesOnlyItsOwnBlock) {
    const std::vector<std::string> readme = {"Pi=-20", "IM=-60", "G=10",   "Pix=-40", "B=10",  "NF=6",
                                             "Poff=1", "Pon=2",  "ENR=15", "NF2=10",  "G1=20"};
    // The run in which all three calculations succeed. Blocks that a failure elsewhere must not
    // touch are compared with the blocks of this run.
    const PrintRun good = printed_run("", readme);
    // Appends to the README's values instead of replacing them. The later assignment to a field is
    // the one that counts, so with({"B=0"}) sets B to 10 and then to 0.
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> arguments = readme;
        arguments.insert(arguments.end(), more.begin(), more.end());
        return printed_run("", arguments);
    };
    // Cuts a rectangle out of the screen, rows and column counted from 1. A '|' closes each row so
    // that text cannot slide from one row into the next unnoticed: rows 14 to 16 at a width of 22
    // give 3 x 23 = 69 characters.
    auto block = [](const PrintRun& run, int first_row, int last_row, int column, std::size_t width) {
        std::string text;
        for (int row = first_row; row <= last_row; ++row)
            text += run.screen.row_text(row).substr(static_cast<std::size_t>(column - 1), width) + "|";
        return text;
    };
    // Must build its rows exactly as `block` does, with the '|' after each, or no blank rectangle
    // would compare equal.
    auto blank_block = [](int rows, std::size_t width) {
        std::string text;
        for (int i = 0; i < rows; ++i) text += std::string(width, ' ') + "|";
        return text;
    };
    // The three rectangles hold the results of one panel each and do not overlap. The last one
    // runs from column 56 to the screen's edge, 56 + 25 - 1 = 80.
    const auto imd = [&](const PrintRun& run) { return block(run, 14, 18, 4, 22); };
    const auto noise = [&](const PrintRun& run) { return block(run, 14, 16, 31, 22); };
    const auto yratio = [&](const PrintRun& run) { return block(run, 15, 21, 56, 25); };

    {
        SCOPED_TRACE("B 0");
        const PrintRun run = with({"B=0"});
        // An ASSERT, because the next lines index the vector; an EXPECT would go on and read an
        // element that is not there.
        ASSERT_EQ(run.failures.size(), 1u);
        EXPECT_EQ(run.failures[0].calculation, Calculation::noise);
        EXPECT_EQ(run.failures[0].reason, "B must be above 0 kHz");
        EXPECT_EQ(noise(run), blank_block(3, 22));
        EXPECT_EQ(imd(run), imd(good));
        EXPECT_EQ(yratio(run), yratio(good));
        // No dynamic range: the Pn still 0 is a stand-in, not a noise floor.
        EXPECT_EQ(run.screen.row_text(21).substr(38, 10), std::string(10, ' '));
    }
    {
        SCOPED_TRACE("Poff 0");
        const PrintRun run = with({"Poff=0"});
        ASSERT_EQ(run.failures.size(), 1u);
        EXPECT_EQ(run.failures[0].calculation, Calculation::yratio);
        EXPECT_EQ(yratio(run).substr(0, 25), std::string(25, ' '));
        // Stops at row 20 because row 21 is shared with the dynamic range of the other panels,
        // which must survive. That row is checked below in two parts.
        EXPECT_EQ(block(run, 15, 20, 56, 25), blank_block(6, 25));
        EXPECT_EQ(imd(run), imd(good));
        EXPECT_EQ(noise(run), noise(good));
        // The first 55 columns of row 21 keep what the good run shows, and the 25 columns of this
        // panel are blank; together they make the 80 of the row.
        EXPECT_EQ(run.screen.row_text(21), good.screen.row_text(21).substr(0, 55) + std::string(25, ' '));
    }
    {
        SCOPED_TRACE("T -290: the follow-up fails");
        // T is assigned after NF=6, so its conversion to NF runs last. With T = -290 the noise
        // factor 1 + T/290 is 0, which has no value in dB. The T entered is kept although the step
        // after it failed.
        const PrintRun run = with({"T=-290"});
        ASSERT_EQ(run.failures.size(), 1u);
        EXPECT_EQ(run.failures[0].calculation, Calculation::noise);
        EXPECT_EQ(run.failures[0].reason, "T must be above -290 K");
        EXPECT_EQ(run.values.T, -290.0f);
        EXPECT_EQ(run.values.NF, 6.0f);  // as the failed conversion left it
        EXPECT_EQ(noise(run), blank_block(3, 22));
    }
    {
        SCOPED_TRACE("two failures, in panel order");
        // Poff is given before B on purpose: a list in the order of the arguments would name the
        // Y-factor panel first. The order expected below is that of the panels.
        const PrintRun run = with({"Poff=0", "B=-1"});
        ASSERT_EQ(run.failures.size(), 2u);
        EXPECT_EQ(run.failures[0].calculation, Calculation::noise);
        EXPECT_EQ(run.failures[1].calculation, Calculation::yratio);
        EXPECT_EQ(imd(run), imd(good));
    }
}

// Each calculation's failures in plain words, whatever step fails.
TEST(PrintReport, FailuresNameTheCalculationAndTheReason) {
    // Enough for the noise floor and the NF measurement to succeed, so that a case shows one
    // failure and not several. A case's own arguments follow these and override them.
    const std::vector<std::string> working = {"B=1", "Poff=1", "Pon=2"};
    // Loaded values reach what typing cannot: an NF beyond any T, a Pn far
    // above the IP3i.
    const std::string huge_nf = "0,0,0,0,0,0,0,1,900,0,0,0,0,0,0,0,0\r\n";
    // The eleventh field is Pn. With Pi = -3e38 and IM 0, IP3i is -3e38, and with Pix equal to it
    // IMx is 0; only the last step, 2/3 (-3e38 - 3e38) = -4e38, leaves the range of a single. The
    // case relies on the loaded Pn still being in place when the IMD calculation runs.
    const std::string huge_pn = "0,0,0,0,0,0,0,0,0,0,3E+38,0,0,0,0,0,0\r\n";
    // Each IMD case lets the earlier steps pass and overflows in one. Pi=3e38 with IM=-3e38 gives
    // 3e38 + 1.5e38 = 4.5e38 at IP3i. Pi=3e38 with G=3e38 passes there and reaches 6e38 at IP3o.
    // Pi=3e38 with Pix=-3e38 passes both and fails at IMx.
    const struct {
        std::string file;
        // In the NF measurement cases Poff=1 and Pon=2 make Y - 1 equal to 1, so the total NF is
        // the ENR itself: ENR=361 is above 360.69. With Pon=11 the total factor is 31.62/10 =
        // 3.16, less than the second stage's share 9/1.995 = 4.51, so F1 falls below 0. G1=-400
        // turns that share into 9e40.
        std::vector<std::string> arguments;
        Calculation calculation;
        // The full text, compared character for character, so rewording a message in the program
        // means changing it here too.
        const char* reason;
    } cases[] = {
        {"", {"Pi=3e38", "IM=-3e38"}, Calculation::imd, "IP3i = Pi - IM/2 is beyond 3.4E+38: Pi or IM is too large"},
        {"", {"Pi=3e38", "G=3e38"}, Calculation::imd, "IP3o = IP3i + G is beyond 3.4E+38: G (or IP3i) is too large"},
        {"", {"Pi=3e38", "Pix=-3e38"}, Calculation::imd,
         "IMx = 2 (Pix - IP3i) is beyond 3.4E+38: Pix (or IP3i) is too large"},
        {huge_pn, {"Pi=-3e38", "Pix=-3e38"}, Calculation::imd,
         "DR = 2/3 (IP3i - Pn) is beyond 3.4E+38: IP3i or Pn is too large"},
        {"", {"B=-1"}, Calculation::noise, "B must be above 0 kHz"},
        {"", {"T=-300"}, Calculation::noise, "T must be above -290 K"},
        {"", {"NF=400"}, Calculation::noise, "T is beyond 3.4E+38 K: NF must be below 360.69 dB"},
        {huge_nf, {"B=1"}, Calculation::noise, "Urms is beyond 3.4E+38 uV: Pn must be below 663.6 dBm (lower NF)"},
        {huge_nf, {"B=1", "NF=-3e38", "NF=3e38", "T=1"}, Calculation::noise,
         "T is beyond 3.4E+38 K: NF must be below 360.69 dB"},
        {"", {"ENR=15", "NF2=10", "G1=3", "Pon=11"}, Calculation::yratio,
         "NF2 and G1 leave no noise to the first stage (F1 not above 0)"},
        {"", {"ENR=361"}, Calculation::yratio, "T is beyond 3.4E+38 K: NF must be below 360.69 dB (lower ENR)"},
        {"", {"ENR=15", "G1=-49321"}, Calculation::yratio,
         "G1 is too small: 10^(G1/10) is 0 at or below -49320.75 dB"},
        {"", {"ENR=15", "NF2=10", "G1=-400"}, Calculation::yratio,
         "F1 is beyond 3.4E+38: G1 is too small or NF2 too large"},
        {"", {"Poff=1e-30", "Pon=1e10"}, Calculation::yratio, "Y = Pon/Poff is beyond 3.4E+38: Poff is too small"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = working;
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        // The reason serves as the label, since these cases have no name of their own.
        SCOPED_TRACE(c.reason);
        const PrintRun run = printed_run(c.file, arguments);
        ASSERT_EQ(run.failures.size(), 1u);
        EXPECT_EQ(run.failures[0].calculation, c.calculation);
        EXPECT_EQ(run.failures[0].reason, c.reason);
        // On the screen, after the panel's name, in one row.
        const std::size_t name = c.calculation == Calculation::imd     ? std::string("IMD: ").size()
                                 : c.calculation == Calculation::noise ? std::string("Noise floor: ").size()
                                                                       : std::string("NF measurement: ").size();
        // The row has 80 columns, so a reason may have at most 75 characters for the IMD panel, 67
        // for the noise floor and 64 for the NF measurement. A longer message in the program fails
        // here first.
        EXPECT_LE(std::string(c.reason).size() + name, 80u);
    }
    // These are the names as they stand before a reason in the --get report, where "noise floor"
    // begins in lower case.
    EXPECT_STREQ(calculation_name(Calculation::imd), "IMD");
    EXPECT_STREQ(calculation_name(Calculation::noise), "noise floor");
    EXPECT_STREQ(calculation_name(Calculation::yratio), "NF measurement");
}

// The lineup page as --print --lineup prints it against the page the program
// shows when F2 opens it after loading the same files (and typing the same B
// into panel 2). Only the marks of the chosen field differ: stage 1's ">" and
// the G heading and cell in the choice colour (for an empty lineup the
// settings row's ">" and Pin's label).
TEST(PrintReport, LineupPageEqualsThePageOpenedAfterLoading) {
    // The first line carries no form number, and the filter has its IIP3 left empty while its NF
    // is given, so it is read as an ordinary stage without an IIP3.
    const std::string lineup_file =
        "# noimd lineup\n15,1.2,5,LNA\n-2,2,,filter\n10,8,15,mixer\n";
    const struct {
        const char* name;
        std::string lineup;
        std::vector<std::string> arguments;
        // Must set the same B as `arguments`. In "1>b10\r\r" the first two keys go to panel 2,
        // then B is entered, and the last Enter calculates the panel.
        std::string keys;  // before F2
    } cases[] = {
        {"the loaded bandwidth", lineup_file, {}, ""},
        {"B typed into panel 2", lineup_file, {"B=10"}, "1>b10\r\r"},
        {"skipped lines on the status row", lineup_file + "junk\n1,2\n", {"B=25"}, "1>b25\r\r"},
        {"gains that overflow: the first failure on the status row", "3e38,3,0,\n3e38,3,0,\n", {}, ""},
        {"no lineup file", "", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string values = dir.file("noimd.dat");
        std::ofstream(values, std::ios::binary) << sample_file;
        // The lineup file stands beside the values file under the same base name, which is how the
        // program finds it. An empty text makes no file at all, and the page then opens with an
        // empty lineup.
        if (!c.lineup.empty()) std::ofstream(dir.file("noimd.lineup"), std::ios::binary) << c.lineup;

        console::ScriptedBackend backend;
        type(backend, c.keys);
        // F7 straight from the page ends the program with the page still on the screen, which is
        // what shown() then returns.
        backend.key(keys::sc(console::KEY_F2)).key(keys::F7);
        EXPECT_EQ(run_program(backend, values), 0);
        EXPECT_FALSE(backend.events_left());
        const TextScreen& shown = backend.shown();

        // Loaded after the program has ended. The page was opened but the lineup not changed, so
        // the file still holds the text written above and both sides start from the same stages.
        lineup::LineupState loaded;
        load_lineup(loaded, dir.file("noimd.lineup"));
        const PrintRun run = printed_run(sample_file, c.arguments);
        // The bandwidth is the only value the lineup takes from the panels, so it comes from the
        // run that already has the arguments applied. Binding a reference to a member of the
        // returned object keeps that whole object alive to the end of the loop body.
        const TextScreen& printed = run_lineup(loaded, run.values.B).page;
        for (int row = 1; row <= console::screen_rows; ++row) {
            SCOPED_TRACE("row " + std::to_string(row));
            std::string text = shown.row_text(row);
            std::string colours = shown_colours(shown, row);
            if (!loaded.stages.empty() && (row == 4 || row == lineup::first_stage_row)) {
                // The heading row has the choice colour but no ">" mark; only the stage's row
                // needs its third column cleared.
                if (row == lineup::first_stage_row) {
                    EXPECT_EQ(text[2], '>');
                    text[2] = ' ';
                    colours[2] = '.';
                }
                // The colour is checked before it is overwritten on the next line, for otherwise a
                // wrong colour in these eight columns would be replaced and never seen. Dots are
                // allowed because blanks were masked.
                EXPECT_EQ(colours.substr(13, 8).find_first_not_of("3."), std::string::npos) << colours;
                colours.replace(13, 8, shown_colours(printed, row).substr(13, 8));
            }
            // An empty lineup opens with its settings row chosen, Pin's label
            // in the choice colour (its number is empty).
            if (loaded.stages.empty() && row == lineup::settings_row) {
                EXPECT_EQ(text[2], '>');
                text[2] = ' ';
                colours[2] = '.';
                // The same order as for a stage: first make sure that the five columns of the
                // label are in the choice colour, then take over the printed page's colours so
                // that the rest of the row can be compared.
                EXPECT_EQ(colours.substr(13, 5).find_first_not_of("3."), std::string::npos) << colours;
                colours.replace(13, 5, shown_colours(printed, row).substr(13, 5));
            }
            EXPECT_EQ(printed.row_text(row), text);
            EXPECT_EQ(shown_colours(printed, row), colours);
        }
    }
}

// from_chars takes no notice of the locale and rounds to the nearest single, so the text is judged
// as any correct reader would read it. The pointer check refuses text with anything left behind
// the number.
float single_of(const std::string& text) {
    float value = 0.0f;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
    return value;
}

// Every "name": number of a JSON object's text, read back as singles.
std::map<std::string, float> numbers_in(const std::string& object) {
    std::map<std::string, float> numbers;
    const std::regex pair("\"([A-Za-z0-9]+)\": (-?[0-9][0-9.e+-]*)");
    for (std::sregex_iterator it(object.begin(), object.end(), pair), end; it != end; ++it) {
        numbers[(*it)[1]] = single_of((*it)[2]);
    }
    return numbers;
}

// Every "name": number of a JSON object, read back as singles.
std::map<std::string, float> json_numbers(const std::string& json, const std::string& member) {
    // Finds the first object of this name and ends it at the next closing brace, so it suits flat
    // objects only. If the name is not there, the expectation fails and substr then throws, which
    // ends the test.
    const std::size_t start = json.find("\"" + member + "\": {");
    EXPECT_NE(start, std::string::npos) << json;
    return numbers_in(json.substr(start, json.find('}', start) - start));
}

// Comparing bit patterns allows no tolerance and tells -0 from 0, which == on floats does not.
std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// Each number in the JSON must read back to exactly the single the program holds. The saved
// results come from run.values; those worked out only for display, such as DR and NFtot, come from
// run.derived.
TEST(JsonReport, NumbersAreTheSinglesInMemory) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const PrintRun run = printed_run(c.file, c.arguments);
        const std::string json = json_report(run);
        const SavedValues& v = run.values;
        const calc::DerivedResults& d = run.derived;
        const std::map<std::string, float> inputs = {
            {"G", v.G},       {"Pi", v.Pi},   {"IM", v.IM},   {"Pix", v.Pix},   {"B", v.B},     {"NF", v.NF},
            {"T", v.T},       {"ENR", v.ENR}, {"Pon", v.Pon}, {"Poff", v.Poff}, {"NF2", v.NF2}, {"G1", v.G1}};
        const std::map<std::string, float> results = {
            {"IP3i", v.IP3i}, {"IP3o", v.IP3o},   {"IMx", v.IMx},   {"IMxLevel", d.IMxLevel},
            {"Pn", v.Pn},     {"Urms", v.Urms},   {"DR", d.DR},     {"NFtot", d.NFtot},
            {"Ttot", d.Ttot}, {"NF1", d.NF1},     {"T1", d.T1}};
        // std::pair turns both string literals into const char*, so the two pairs have one type
        // although the literals differ in length, and they can share a list.
        for (const auto& [member, expected] : {std::pair{"inputs", inputs}, std::pair{"results", results}}) {
            const std::map<std::string, float> shown = json_numbers(json, member);
            // The sizes are compared first: together with the lookups below this proves that the
            // JSON has no member beyond those expected.
            ASSERT_EQ(shown.size(), expected.size()) << json;
            for (const auto& [name, value] : expected) {
                SCOPED_TRACE(name);
                ASSERT_TRUE(shown.contains(name));
                EXPECT_EQ(bits(shown.at(name)), bits(value));
            }
        }
        EXPECT_NE(json.find("\"failed\": {}}"), std::string::npos) << json;
        EXPECT_EQ(json.back(), '\n');
        // The first line end is also the last character, so the report is a single line that
        // line-based tools can take as one record.
        EXPECT_EQ(json.find('\n'), json.size() - 1);
    }
}

// B=0 stops the noise floor and Poff=0 the NF measurement, which takes away two and four results.
// DR stays, because the sample file supplies a Pn even though this run could not compute one.
TEST(JsonReport, FailedCalculationsLeaveTheirResultsOut) {
    const PrintRun run = printed_run(sample_file, {"B=0", "Poff=0"});
    const std::string json = json_report(run);
    const std::map<std::string, float> results = json_numbers(json, "results");
    for (const char* name : {"Pn", "Urms", "NFtot", "Ttot", "NF1", "T1"}) EXPECT_FALSE(results.contains(name)) << name;
    for (const char* name : {"IP3i", "IP3o", "IMx", "IMxLevel", "DR"}) EXPECT_TRUE(results.contains(name)) << name;
    EXPECT_NE(json.find("\"failed\": {\"noise\": \"B must be above 0 kHz\", \"yratio\": \""), std::string::npos)
        << json;
}

using Optionals = std::map<std::string, std::optional<float>>;

// The members of `shown` are exactly the values `expected` has, bit for bit.
void expect_present(const std::map<std::string, float>& shown, const Optionals& expected) {
    std::size_t present = 0;
    for (const auto& [name, value] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(shown.contains(name), value.has_value());
        // Looks again before at(), which would throw and hide the remaining names; the difference
        // has already been reported by the line above.
        if (value && shown.contains(name)) {
            EXPECT_EQ(bits(shown.at(name)), bits(*value));
        }
        present += value.has_value();
    }
    EXPECT_EQ(shown.size(), present);
}

// Reads the lineup part of the JSON back and compares it with the same LineupRun it was made from.
// The name with a quote and two backslashes in the first case is there for the escaping.
TEST(JsonReport, LineupNumbersAreTheSinglesInMemory) {
    const struct {
        const char* name;
        std::string lineup;
        std::vector<std::string> arguments;
        const char* failure;  // under "failed" as "lineup"; empty: none
    } cases[] = {
        {"a chain with a filter", "15,1.2,5,LNA\n-2,2,,fil \"x\\\\\n10,8,15,mixer\n", {"B=10"}, ""},
        {"no bandwidth: no Pn, no DR", "15,1.2,5,LNA\n", {"B=0"}, "Pn and DR need a bandwidth B above 0 in panel 2"},
        {"no stage with an IIP3; a perfect chain", "0,0,,a\n-0,0,,b\n", {"B=1"}, ""},
        {"gains that overflow", "3e38,3,0,\n3e38,3,0,\n", {"B=1"},
         "G at stage 2 cannot be computed: a result is out of range"},
        {"an empty lineup file", "# noimd lineup\n", {"B=1"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::ofstream(dir.file("noimd.lineup"), std::ios::binary) << c.lineup;
        lineup::LineupState loaded;
        load_lineup(loaded, dir.file("noimd.lineup"));
        const PrintRun run = printed_run(sample_file, c.arguments);
        const LineupRun lineup = run_lineup(loaded, run.values.B);
        // The second argument adds the "lineup" object; without it the report covers the panels
        // alone.
        const std::string json = json_report(run, &lineup);
        const lineup::Figures& f = lineup.figures;

        const std::size_t start = json.find("\"lineup\": {\"stages\": [");
        ASSERT_NE(start, std::string::npos) << json;
        // The first "]" closes the list of stages, which works because no stage name used here
        // contains one. What follows it are the chain's totals.
        const std::size_t totals = json.find("]", start);
        const std::string stages = json.substr(start, totals - start);
        // Groups 1 to 6 are the name, G, NF, IIP3, OIP3 and the kind of IP3 entered, 7 and 8 the
        // insides of "output" and "shares". The pattern also fixes the order of the members and
        // the nulls of fields these files never set, so a new member in the JSON must be added
        // here. The raw string needs its own delimiter because the pattern contains )".
        const std::regex stage(
            R"re(\{"name": "((?:[^"\\]|\\.)*)", "G": ([^,]+), "NF": ([^,]+), "passive": false, "IIP3": ([^,]+), "OIP3": ([^,]+), "IP3entered": ([^,]+), "OP1dB": null, "IP1dB": null, "IIP2": null, "OIP2": null, "IP2entered": null, "FS": null, "NSD": null, "ADCSNR": null, "rate": null, "output": \{([^}]*)\}, "shares": \{([^}]*)\}\})re");
        std::size_t k = 0;
        for (std::sregex_iterator it(stages.begin(), stages.end(), stage), end; it != end; ++it, ++k) {
            SCOPED_TRACE("stage " + std::to_string(k + 1));
            ASSERT_LT(k, lineup.stages.size());
            const lineup::Stage& s = lineup.stages[k];
            std::string name = (*it)[1];
            name = std::regex_replace(name, std::regex(R"(\\(.))"), "$1");
            EXPECT_EQ(name, s.name);
            EXPECT_EQ(bits(single_of((*it)[2])), bits(s.G));
            // value() throws for a passive stage; the stages in these files all give an NF.
            EXPECT_EQ(bits(single_of((*it)[3])), bits(s.NF.value()));
            if (s.IIP3) {
                EXPECT_EQ(bits(single_of((*it)[4])), bits(*s.IIP3));
                EXPECT_EQ((*it)[6], "\"IIP3\"");
            } else {
                EXPECT_EQ((*it)[4], "null");
                EXPECT_EQ((*it)[5], "null");
                EXPECT_EQ((*it)[6], "null");
            }
            const lineup::StageFigures& r = f.stages[k];
            // No Pin and no OP1dB in these files: of the levels only the noise.
            expect_present(numbers_in((*it)[7]),
                           {{"Grun", r.G}, {"NFrun", r.NF}, {"IIP3run", r.IIP3}, {"Noise", r.levels.Noise}});
            expect_present(numbers_in((*it)[8]), {{"NFshare", r.noise_share}, {"IP3share", r.ip3_share}});
        }
        // A stage that does not fit the pattern is skipped by the iterator without a word, so only
        // this count shows that it was there.
        EXPECT_EQ(k, lineup.stages.size());
        const std::string chain = json.substr(totals, json.find('}', totals) - totals);
        // SNR and Tphys as in use.
        expect_present(numbers_in(chain), {{"G", f.G}, {"NF", f.NF}, {"T", f.T}, {"IIP3", f.IIP3},
                                           {"OIP3", f.OIP3}, {"Pn", f.Pn}, {"DR", f.DR},
                                           {"Sensitivity", f.Sensitivity}, {"B", run.values.B}, {"SNR", 0.0f},
                                           {"Tphys", 290.0f}, {"Tsys", f.Tsys}, {"N0", f.N0}, {"Tsrc", 290.0f}});
        const std::string failed = json.substr(json.find("\"failed\": {"));
        // The lineup's reason comes last, after those of the panels.
        if (*c.failure) {
            // Compared at the end of the text because the panels may have failed as well: in the
            // case with B=0 the noise floor's reason stands before the lineup's.
            EXPECT_TRUE(failed.ends_with(std::string("\"lineup\": \"") + c.failure + "\"}}\n")) << failed;
        } else {
            EXPECT_EQ(failed.find("lineup"), std::string::npos) << failed;
        }
    }
}

// Every "name": "text" of the object that follows `member` at or after `from`.
std::map<std::string, std::string> strings_in(const std::string& json, const std::string& member,
                                              std::size_t from = 0) {
    const std::size_t start = json.find("\"" + member + "\": {", from);
    EXPECT_NE(start, std::string::npos) << json;
    const std::string object = json.substr(start, json.find('}', start) - start);
    std::map<std::string, std::string> found;
    const std::regex pair("\"([A-Za-z0-9]+)\": \"([^\"]*)\"");
    for (std::sregex_iterator it(object.begin(), object.end(), pair), end; it != end; ++it) found[(*it)[1]] = (*it)[2];
    return found;
}

TEST(JsonReport, UnitsNameEveryInputResultAndLineupFigure) {
    TempDir dir;
    std::ofstream(dir.file("noimd.lineup"), std::ios::binary) << "15,1.2,5,LNA\n";
    lineup::LineupState loaded;
    load_lineup(loaded, dir.file("noimd.lineup"));
    // Failed calculations leave results out, never their units.
    const PrintRun run = printed_run("", {"B=0"});
    const LineupRun lineup = run_lineup(loaded, run.values.B);
    const std::string json = json_report(run, &lineup);
    const std::map<std::string, std::string> units = strings_in(json, "units");
    // Whole maps are compared, so a figure added to the report without a unit, or a unit for a
    // name no longer reported, fails as well.
    const std::map<std::string, std::string> expected = {
        {"G", "dB"},     {"Pi", "dBm"},   {"IM", "dBc"},  {"Pix", "dBm"},      {"B", "kHz"},    {"NF", "dB"},
        {"T", "K"},      {"ENR", "dB"},   {"Pon", "linear"}, {"Poff", "linear"}, {"NF2", "dB"},  {"G1", "dB"},
        {"IP3i", "dBm"}, {"IP3o", "dBm"}, {"IMx", "dBc"}, {"IMxLevel", "dBm"}, {"Pn", "dBm"},   {"Urms", "uV"},
        {"DR", "dB"},    {"NFtot", "dB"}, {"Ttot", "K"},  {"NF1", "dB"},       {"T1", "K"}};
    EXPECT_EQ(units, expected);
    // The search for the lineup's units below starts at "lineup" and depends on the panels' units
    // standing before it.
    EXPECT_LT(json.find("\"units\""), json.find("\"lineup\"")) << json;
    const std::map<std::string, std::string> lineup_units = strings_in(json, "units", json.find("\"lineup\""));
    // One unit per name, a stage's and the chain's figures of one name alike.
    const std::map<std::string, std::string> lineup_expected = {
        {"G", "dB"},       {"NF", "dB"},          {"T", "K"},           {"IIP3", "dBm"},      {"OIP3", "dBm"},
        {"Pn", "dBm"},     {"DR", "dB"},          {"IP1dB", "dBm"},     {"OP1dB", "dBm"},     {"Sensitivity", "dBm"},
        {"Pin", "dBm"},    {"SNR", "dB"},         {"Tphys", "K"},       {"Pout", "dBm"},      {"Noise", "dBm"},
        {"IM3", "dBm"},    {"Headroom", "dB"},    {"Grun", "dB"},       {"NFrun", "dB"},      {"IIP3run", "dBm"},
        {"IP1dBrun", "dBm"}, {"NFshare", "%"},    {"IP3share", "%"},    {"P1dBshare", "%"},   {"B", "kHz"},
        {"IIP2", "dBm"},   {"OIP2", "dBm"},       {"IIP2run", "dBm"},   {"IM2", "dBm"},       {"IP2share", "%"},
        {"DR2", "dB"},
        {"FS", "dBm"},     {"NSD", "dBFS/Hz"},    {"ADCSNR", "dBFS"},   {"rate", "MS/s"},     {"SNRout", "dB"},
        {"dBFS", "dBFS"},  {"Tsys", "K"},         {"N0", "dBm/Hz"},     {"Tsrc", "K"}};
    EXPECT_EQ(lineup_units, lineup_expected);
}

// --get: the named figures' numbers, one a line; a figure without a value
// leaves its line empty and only its own calculation's reason is given.
TEST(GetReport, TheNamedFiguresOnlyAndTheirReasons) {
    // By hand: IP3i = -20 + 60/2 = 10, and DR = 2/3 (10 + 127.99987) = 91.9999. Y = 2 makes the
    // total factor 10^1.5 = 31.62, the second stage takes off 9/100, and T1 = 290 x 30.53 =
    // 8854.9.
    const std::vector<std::string> readme = {"Pi=-20", "IM=-60", "G=10",   "Pix=-40", "B=10",  "NF=6",
                                             "Poff=1", "Pon=2",  "ENR=15", "NF2=10",  "G1=20"};
    TempDir dir;
    // The chain's G is 15 + 10 = 25. Only the LNA has an IIP3, so the chain's IIP3 is its 5 and
    // OIP3 is 5 + 25 = 30. The second file has no IIP3 at all, which makes the chain's IIP3 a
    // figure without a value and not a failed calculation.
    std::ofstream(dir.file("chain.lineup"), std::ios::binary) << "15,1.2,5,LNA\n10,8,,mixer\n";
    std::ofstream(dir.file("flat.lineup"), std::ios::binary) << "15,1.2,,LNA\n";
    const auto lineup_of = [&](const char* name, float B) {
        lineup::LineupState loaded;
        load_lineup(loaded, dir.file(name));
        return run_lineup(loaded, B);
    };
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string names;
        const char* lineup;  // file in dir; empty: none
        // One line for each name in the order asked for, repeated names included. A figure without
        // a value still ends its line, so a script can rely on the position: "\n10\n" is an empty
        // first figure and then 10.
        std::string output;
        // Each reason appears once, however many of the named figures it affects, and failures of
        // calculations nobody asked about are left out.
        std::vector<std::string> reasons;
    } cases[] = {
        {"the README's values, a name twice, any case", readme, "Pn,IP3i,pn,DR,T1,G1,urms", "",
         "-127.99987\n10\n-127.99987\n91.999916\n8854.905\n20\n0.089020796\n", {}},
        {"a first start: the Y-factor panel's failure is not Pn's", {"NF=3", "B=10"}, "Pn", "",
         "-130.99988\n", {}},
        {"the Y-factor panel named", {"NF=3", "B=10"}, "Pn,NFtot,Ttot", "",
         "-130.99988\n\n\n", {"NF measurement: Poff and Pon must be above 0 (linear readings, not dBm)"}},
        {"an input always has its value", {"T=-290", "B=1"}, "T,NF,Pn", "",
         "-290\n0\n\n", {"noise floor: T must be above -290 K"}},
        {"panel 2 failed: the reason once, also for DR", {"B=0", "Pi=-20", "IM=-60"}, "Pn,DR,Pn,IP3i", "",
         "\n\n\n10\n", {"noise floor: B must be above 0 kHz"}},
        {"lineup figures", {"B=10"}, "lineup.G,lineup.nf,lineup.OIP3", "chain.lineup",
         "25\n1.7206563\n30\n", {}},
        {"no stage with an IIP3", {"B=10"}, "lineup.NF,lineup.IIP3", "flat.lineup",
         "1.2\n\n", {"lineup: no stage has an IIP3, so lineup.IIP3 has no value"}},
        {"no bandwidth for the lineup's Pn", {"B=0"}, "lineup.Pn,lineup.DR", "chain.lineup", "\n\n",
         {"lineup: Pn and DR need a bandwidth B above 0 in panel 2"}},
        {"no lineup", {"B=10"}, "lineup.G,B", "", "\n10\n", {"lineup: no lineup here"}},
        {"a setting not set, one in use, no stage with an OP1dB", {"B=10"}, "lineup.Pin,lineup.SNR,lineup.IP1dB",
         "chain.lineup", "\n0\n\n",
         {"lineup: lineup.Pin is not set", "lineup: no stage has an OP1dB, so lineup.IP1dB has no value"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"--get", c.names};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        // Inserted in front of what is already there, giving noimd, --print, --get, the names and
        // then the values.
        arguments.insert(arguments.begin(), {"noimd", "--print"});
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        const ParseResult parsed = parse_command_line(static_cast<int>(argv.size()), argv.data());
        ASSERT_TRUE(parsed.line) << parsed.error.message;
        // Default values and 0 fields read make this a first start, so only what the arguments
        // give counts as known.
        const PrintRun run = run_print(SavedValues{}, parsed.line->assignments, 0);
        std::optional<LineupRun> lineup;
        // B is taken from the finished run, after the arguments were applied, which is why the
        // lineup is computed only here.
        if (*c.lineup) lineup = lineup_of(c.lineup, run.values.B);
        // Without a lineup the pointer is null, and the last argument is then the reason given for
        // any lineup figure that was named.
        const GetReport report = get_report(parsed.line->get, run, lineup ? &*lineup : nullptr, "no lineup here");
        EXPECT_EQ(report.output, c.output);
        EXPECT_EQ(report.reasons, c.reasons);
        // `complete` is true exactly when there is no reason to report.
        EXPECT_EQ(report.complete, c.reasons.empty());
    }
}

// --print and --json take the dynamic range only from two known figures, as
// the screen does: IP3i and Pn read from the file (a Pn of exactly 0 is a
// stand-in) or computed by this run's recomputations from known inputs (the
// zeros standing in for values the file did not hold are not).
TEST(PrintReport, TheDynamicRangeOnlyFromTwoKnownFigures) {
    // The fifth field is IP3i and the eleventh Pn, here 0 and -130.5, so the dynamic range is 2/3
    // (0 + 130.5) = 87 dB. It still appears when B=0 stops the noise floor, because both figures
    // came from the file.
    const std::string full = "20,-30,-60,-40,0,20,-80,2.4,10,2610,-130.5,.0625,15,10,1,10,20\r\n";
    const std::string full_pn_0 = "20,-30,-60,-40,0,20,-80,2.4,10,2610,0,.0625,15,10,1,10,20\r\n";
    // Five fields, the last of them IP3i = 10; everything from the sixth on is unknown, Pn among
    // it.
    const std::string to_ip3i = "0,-20,-60,-40,10\r\n";
    const std::vector<std::string> imd_fails = {"Pi=3e38", "IM=-3e38"};
    const struct {
        const char* name;
        std::string file;
        std::vector<std::string> arguments;
        // With B=1 and NF=0 Pn is -144 dBm, and with an IP3i of 10, computed or loaded, DR is 2/3
        // x 154 = 308/3, shown as 102.7. Giving NF=0 or T=0 explicitly is what separates a known 0
        // from a zero that only stands in.
        std::optional<float> DR;
        const char* shown;  // row 21 from column 39
    } cases[] = {
        {"no file, panel 2 fails", "", {"Pi=-20", "IM=-60", "B=0"}, std::nullopt, ""},
        {"no file, panel 1 fails", "", {"Pi=3e38", "IM=-3e38", "B=1"}, std::nullopt, ""},
        {"no file, both computed, NF a stand-in", "", {"Pi=-20", "IM=-60", "B=1"}, std::nullopt, ""},
        {"no file, both computed", "", {"Pi=-20", "IM=-60", "B=1", "NF=0"}, 308.0f / 3.0f, "  102.7 dB"},
        {"no file, both computed, NF from T", "", {"Pi=-20", "IM=-60", "B=1", "T=0"}, 308.0f / 3.0f, "  102.7 dB"},
        {"no file, Pi a stand-in", "", {"IM=-60", "B=1", "NF=0"}, std::nullopt, ""},
        {"a file that ends after IP3i, panel 1 fails, NF a stand-in", to_ip3i, {"Pi=3e38", "IM=-3e38", "B=1"},
         std::nullopt, ""},
        {"a file that ends after IP3i, panel 1 fails", to_ip3i, {"Pi=3e38", "IM=-3e38", "B=1", "NF=0"},
         308.0f / 3.0f, "  102.7 dB"},
        {"a file that ends after IP3i, panel 2 fails", to_ip3i, {"B=0"}, std::nullopt, ""},
        {"a full file, panel 2 fails", full, {"B=0"}, 87.0f, "   87.0 dB"},
        {"a full file with Pn 0, panel 2 fails", full_pn_0, {"B=0"}, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PrintRun run = printed_run(c.file, c.arguments);
        const std::map<std::string, float> results = json_numbers(json_report(run), "results");
        EXPECT_EQ(results.contains("DR"), c.DR.has_value());
        if (c.DR && results.contains("DR")) {
            // The expected value is worked out here by a different route, so a few units in the
            // last place are allowed, unlike the exact comparisons of bits elsewhere.
            EXPECT_FLOAT_EQ(results.at("DR"), *c.DR);
        }
        const std::string row = run.screen.row_text(21);
        EXPECT_EQ(row.substr(38, std::string(c.shown).size()), c.shown);
        // With an empty `shown` the comparison above is of two empty strings and proves nothing,
        // so the blank columns are checked on their own.
        if (!c.DR) {
            EXPECT_EQ(row.substr(38, 10), std::string(10, ' '));
        }
    }
}

// The whole command line, which in these tests never goes on to the
// calculator.
Ran run_line(std::vector<std::string> arguments) {
    Ran ran = run_command(std::move(arguments));
    // EXPECT and not ASSERT, which GoogleTest allows only in functions that return void.
    EXPECT_FALSE(ran.runs_calculator);
    return ran;
}

// LNA, filter (passive), mixer, IF amplifier entered by its OIP3, with Pin
// -30 dBm, SNR 10 dB and B 10 kHz.
const std::vector<std::string> receiver = {
    "--stage", "g=15,nf=1.5,iip3=5,op1db=18,name=LNA", "--stage", "g=-2,name=filter",
    "--stage", "g=-7,nf=7,iip3=10,op1db=3,name=mixer", "--stage", "G=20,NF=3,OIP3=+35,OP1dB=20,Name=IF",
    "Pin=-30", "SNR=10", "B=10"};

// The report options come first and the receiver behind them, so that each test states only what
// it wants printed and all work on the same chain.
std::vector<std::string> with_receiver(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), receiver.begin(), receiver.end());
    return arguments;
}

// The singles tools/expected_lineup.py gives for this chain ("LNA, filter,
// mixer, IF amplifier"): per stage its NF, IIP3 and IP1dB in use, the running
// IP1dB, its 1/IP1dB share, Pout, Noise, IM3, Headroom (0: none).
constexpr std::uint32_t none_bits = 0;
// The singles are kept as bit patterns so that the comparison is exact: 0x3FC00000 is the LNA's NF
// of 1.5, and 0xC1700000 its Pout of -15. Because 0 marks a figure that must be absent, a figure
// that is really +0 cannot be written in this table.
constexpr std::uint32_t reference_stages[4][9] = {
    {0x3FC00000u, 0x40A00000u, 0x40800000u, 0x40800000u, 0x40F79836u, 0xC1700000u, 0xC2EB0000u, 0xC2AA0000u,
     0x42040000u},
    {0x40000000u, none_bits, none_bits, 0x40800000u, none_bits, 0xC1880000u, 0xC2EEE313u, 0xC2AE0000u, none_bits},
    {0x40E00000u, 0x41200000u, 0x41300000u, 0xC03E495Eu, 0x41F66C46u, 0xC1C00000u, 0xC2FBBEBBu, 0xC29971BFu,
     0x41D80000u},
    {0x40400000u, 0x41700000u, 0x3F800000u, 0xC0E3A69Du, 0x4275D6D6u, 0xC0800000u, 0xC2D281D4u, 0xC2610BCDu,
     0x41C00000u},
};
// The chain's NF, T, IIP3, OIP3, IP1dB, OP1dB, Pn, Sensitivity.
constexpr const char* reference_names[8] = {"NF", "T", "IIP3", "OIP3", "IP1dB", "OP1dB", "Pn", "Sensitivity"};
// In the order of reference_names; tests also pick single entries by index, so a new figure
// belongs at the end. The chain's IP1dB is the same pattern as the running IP1dB of the last
// stage, as it must be.
constexpr std::uint32_t reference_chain[8] = {0x402FC589u, 0x437FCF41u, 0xC077A195u, 0x41B10BCDu,
                                              0xC0E3A69Du, 0x418F1659u, 0xC30340EAu, 0xC2F281D4u};
// What a hand calculation gives, to the digits the issue quotes.
const std::map<std::string, std::pair<float, float>> hand_chain = {
    {"G", {26.0f, 0.0f}},         {"NF", {2.746f, 0.0005f}},     {"T", {255.8f, 0.05f}},
    {"IIP3", {-3.87f, 0.005f}},   {"OIP3", {22.13f, 0.005f}},    {"IP1dB", {-7.11f, 0.005f}},
    {"OP1dB", {17.89f, 0.005f}},  {"Pn", {-131.25f, 0.005f}},    {"Sensitivity", {-121.25f, 0.005f}}};
// Pin and the gains added up: -30 + 15 = -15, then -2, -7 and +20 give -17, -24 and -4.
constexpr float hand_pout[4] = {-15, -17, -24, -4};
// At the LNA, with an OIP3 of 5 + 15 = 20, the product is 3 x (-15) - 2 x 20 = -85. The filter
// adds none of its own and only lowers it by 2 dB.
constexpr float hand_im3[4] = {-85, -87, -76.7f, -56.3f};
constexpr float hand_noise[4] = {-117.5f, -119.4f, -125.9f, -105.3f};
// OP1dB less Pout: 18 + 15 = 33, 3 + 24 = 27, 20 + 4 = 24. The filter has no OP1dB and so no
// headroom.
constexpr std::optional<float> hand_headroom[4] = {33.0f, std::nullopt, 27.0f, 24.0f};

// A figure without a reference must be absent, and one with a reference must match it bit for bit.
// It is looked up again before at(), so that an absent figure gives one plain failure and no
// exception.
void expect_reference(const std::map<std::string, float>& shown, const char* name, std::uint32_t expected) {
    SCOPED_TRACE(name);
    EXPECT_EQ(shown.contains(name), expected != none_bits);
    if (expected != none_bits && shown.contains(name)) {
        EXPECT_EQ(bits(shown.at(name)), expected);
    }
}

// --print --lineup --json: the lineup alone, every new figure against the
// reference and the hand calculation.
TEST(LineupReport, JsonOfTheStagesGivenAgainstTheReference) {
    const Ran ran = run_line(with_receiver({"--print", "-n", "--lineup", "--json"}));
    ASSERT_EQ(ran.status, status_done) << ran.err;
    EXPECT_EQ(ran.err, "");
    const std::string& json = ran.out;
    ASSERT_TRUE(json.starts_with("{\"lineup\": {\"stages\": [{\"name\": \"LNA\"")) << json;
    EXPECT_TRUE(json.ends_with("}, \"failed\": {}}\n")) << json;
    EXPECT_EQ(json.find("\"inputs\""), std::string::npos);
    const char* names[4] = {"LNA", "filter", "mixer", "IF"};
    // Carried over from stage to stage, so each search starts at the stage before and the stages
    // must stand in the order in which they were given.
    std::size_t at = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(names[k]);
        at = json.find("{\"name\": \"" + std::string(names[k]) + "\"", at);
        ASSERT_NE(at, std::string::npos) << json;
        // The stage's text is cut in three at "output" and "shares", which keeps the stage's own
        // figures apart from the running ones and from the percentages.
        const std::size_t output = json.find("\"output\": {", at);
        const std::size_t shares = json.find("\"shares\": {", output);
        const std::string own_text = json.substr(at, output - at);
        const std::map<std::string, float> own = numbers_in(own_text);
        const std::map<std::string, float> node = numbers_in(json.substr(output, shares - output));
        const std::map<std::string, float> share = numbers_in(json.substr(shares, json.find('}', shares) - shares));
        const std::uint32_t* r = reference_stages[k];
        expect_reference(own, "NF", r[0]);
        expect_reference(own, "IIP3", r[1]);
        expect_reference(own, "IP1dB", r[2]);
        expect_reference(node, "IP1dBrun", r[3]);
        expect_reference(share, "P1dBshare", r[4]);
        expect_reference(node, "Pout", r[5]);
        expect_reference(node, "Noise", r[6]);
        expect_reference(node, "IM3", r[7]);
        expect_reference(node, "Headroom", r[8]);
        // Two tolerances: sums and differences of round numbers must agree to 0.0005, while the
        // IM3 and noise figures are rounded by hand to one decimal and get 0.05.
        EXPECT_NEAR(node.at("Pout"), hand_pout[k], 0.0005f);
        EXPECT_NEAR(node.at("IM3"), hand_im3[k], 0.05f);
        EXPECT_NEAR(node.at("Noise"), hand_noise[k], 0.05f);
        EXPECT_EQ(node.contains("Headroom"), hand_headroom[k].has_value());
        if (hand_headroom[k]) {
            EXPECT_NEAR(node.at("Headroom"), *hand_headroom[k], 0.0005f);
        }
        // The kinds entered: the filter is passive and has no IP3, the IF
        // amplifier keeps the OIP3 of its datasheet.
        EXPECT_NE(own_text.find(k == 1 ? "\"passive\": true" : "\"passive\": false"), std::string::npos);
        const char* kind = k == 1 ? "\"IP3entered\": null" : k == 3 ? "\"IP3entered\": \"OIP3\"" : "\"IP3entered\": \"IIP3\"";
        EXPECT_NE(own_text.find(kind), std::string::npos) << own_text;
        if (k == 1) {
            EXPECT_NE(own_text.find("\"IIP3\": null, \"OIP3\": null"), std::string::npos) << own_text;
        }
        if (k == 3) {
            EXPECT_EQ(own.at("OIP3"), 35.0f);
        }
        if (k == 0) {  // IIP3 + G
            EXPECT_EQ(own.at("OIP3"), 20.0f);
        }
    }
    // Behind the last stage the first "]" ends the list. The totals run from there to the next
    // opening brace, which begins another object.
    const std::size_t chain_at = json.find("]", at);
    const std::map<std::string, float> chain = numbers_in(json.substr(chain_at, json.find('{', chain_at) - chain_at));
    for (std::size_t i = 0; i < 8; ++i) expect_reference(chain, reference_names[i], reference_chain[i]);
    for (const auto& [name, hand] : hand_chain) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(chain.contains(name));
        EXPECT_NEAR(chain.at(name), hand.first, hand.second);
    }
    EXPECT_EQ(chain.at("Pin"), -30.0f);
    EXPECT_EQ(chain.at("SNR"), 10.0f);
    EXPECT_EQ(chain.at("Tphys"), 290.0f);

    // The same lineup inside the whole report, and its figures for --get.
    const Ran whole = run_line(with_receiver({"--print", "-n", "--json"}));
    // Leaves out the outer opening brace and everything from "failed" on. What remains, the lineup
    // object with its name, must stand in the full report letter for letter.
    EXPECT_NE(whole.out.find(json.substr(1, json.find(", \"failed\"") - 1)), std::string::npos) << whole.out;
    const Ran got = run_line(with_receiver({"--print", "-n", "--get", "lineup.IP1dB,lineup.sensitivity,LINEUP.Pin,lineup.OP1dB,lineup.Tphys"}));
    // The order is that of the names asked for, not of the table: entries 4, 7 and 5 with Pin
    // between them and Tphys last. The names are deliberately in mixed letter case.
    EXPECT_EQ(got.out, json_number(std::bit_cast<float>(reference_chain[4])) + "\n" +
                           json_number(std::bit_cast<float>(reference_chain[7])) + "\n-30\n" +
                           json_number(std::bit_cast<float>(reference_chain[5])) + "\n290\n");
    EXPECT_EQ(got.status, status_done) << got.err;
}

// Keeps empty parts and the text behind the last separator, so "a\r\n" gives "a" and "". Quotes
// have no meaning here, so it suits only CSV rows without quoted fields. The separator must not be
// empty, or the search would stay in one place for ever.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// --print --lineup --csv: CR LF rows, the header with units, one row per
// stage, the chain's row; its numbers are the JSON's.
TEST(LineupReport, CsvOfTheStagesGivenAgainstTheReference) {
    const Ran ran = run_line(with_receiver({"--print", "-n", "--lineup", "--csv"}));
    ASSERT_EQ(ran.status, status_done) << ran.err;
    std::vector<std::string> rows = split(ran.out, "\r\n");
    // The header, four stages, the chain and the empty part behind the last CR LF.
    ASSERT_EQ(rows.size(), 7u) << ran.out;
    EXPECT_EQ(rows.back(), "");  // the last row ends with CR LF too
    EXPECT_EQ(ran.out.find('\n'), ran.out.find("\r\n") + 1);
    EXPECT_EQ(rows[0],
              "Stage,Name,G_dB,NF_dB,passive,IIP3_dBm,OIP3_dBm,IP3entered,OP1dB_dBm,IP1dB_dBm,Grun_dB,NFrun_dB,"
              "IIP3run_dBm,IP1dBrun_dBm,Pout_dBm,Noise_dBm,IM3_dBm,Headroom_dB,NFshare_%,IP3share_%,P1dBshare_%,"
              "IIP2_dBm,OIP2_dBm,IP2entered,IIP2run_dBm,IM2_dBm,Extrapolated,IP2share_%,"
              "FS_dBm,NSD_dBFS/Hz,ADCSNR_dBFS,rate_MS/s,SNRout_dB,dBFS_dBFS,"
              "T_K,Pn_dBm,DR_dB,DR2_dB,Sensitivity_dBm,B_kHz,Tsys_K,N0_dBm/Hz,Pin_dBm,SNR_dB,Tphys_K,Tsrc_K,IMsum");
    const std::vector<std::string> header = split(rows[0], ",");
    // Looks fields up by heading, so the checks below do not depend on the order of the columns;
    // only the header comparison above does. The name must be spelled as in the header, unit
    // included.
    const auto column = [&](const char* name) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    };
    // The expected field is made with json_number, so the CSV must show a number with the very
    // digits of the JSON, and an absent figure as an empty field.
    const auto reference_field = [](std::uint32_t expected) {
        return expected == none_bits ? std::string() : json_number(std::bit_cast<float>(expected));
    };
    const char* names[4] = {"LNA", "filter", "mixer", "IF"};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(names[k]);
        const std::vector<std::string> fields = split(rows[k + 1], ",");
        // A stage's row has as many fields as the header even where they are empty, otherwise the
        // fields behind a gap would move under the wrong heading.
        ASSERT_EQ(fields.size(), header.size());
        EXPECT_EQ(fields[0], std::to_string(k + 1));
        EXPECT_EQ(fields[1], names[k]);
        const std::uint32_t* r = reference_stages[k];
        EXPECT_EQ(fields[column("NF_dB")], reference_field(r[0]));
        EXPECT_EQ(fields[column("IIP3_dBm")], reference_field(r[1]));
        EXPECT_EQ(fields[column("IP1dB_dBm")], reference_field(r[2]));
        EXPECT_EQ(fields[column("IP1dBrun_dBm")], reference_field(r[3]));
        EXPECT_EQ(fields[column("P1dBshare_%")], reference_field(r[4]));
        EXPECT_EQ(fields[column("Pout_dBm")], reference_field(r[5]));
        EXPECT_EQ(fields[column("Noise_dBm")], reference_field(r[6]));
        EXPECT_EQ(fields[column("IM3_dBm")], reference_field(r[7]));
        EXPECT_EQ(fields[column("Headroom_dB")], reference_field(r[8]));
        EXPECT_EQ(fields[column("passive")], k == 1 ? "yes" : "no");
        EXPECT_EQ(fields[column("IP3entered")], k == 1 ? "" : k == 3 ? "OIP3" : "IIP3");
        EXPECT_EQ(fields[column("IP2entered")], "");
        EXPECT_EQ(fields[column("Extrapolated")], "false");
        // Figures that exist only for the whole chain stay empty in the rows of the stages; the
        // last check of this test is the reverse, Pout in the chain's row.
        for (const char* chain_only : {"T_K", "Pn_dBm", "Sensitivity_dBm", "B_kHz", "Pin_dBm"})
            EXPECT_EQ(fields[column(chain_only)], "") << chain_only;
    }
    const std::vector<std::string> chain = split(rows[5], ",");
    ASSERT_EQ(chain.size(), header.size());
    EXPECT_EQ(chain[0], "chain");
    EXPECT_EQ(chain[1], "");
    // 15 - 2 - 7 + 20.
    EXPECT_EQ(chain[column("G_dB")], "26");
    EXPECT_EQ(chain[column("NF_dB")], reference_field(reference_chain[0]));
    EXPECT_EQ(chain[column("T_K")], reference_field(reference_chain[1]));
    EXPECT_EQ(chain[column("IIP3_dBm")], reference_field(reference_chain[2]));
    EXPECT_EQ(chain[column("OIP3_dBm")], reference_field(reference_chain[3]));
    EXPECT_EQ(chain[column("IP1dB_dBm")], reference_field(reference_chain[4]));
    EXPECT_EQ(chain[column("OP1dB_dBm")], reference_field(reference_chain[5]));
    EXPECT_EQ(chain[column("Pn_dBm")], reference_field(reference_chain[6]));
    EXPECT_EQ(chain[column("Sensitivity_dBm")], reference_field(reference_chain[7]));
    EXPECT_EQ(chain[column("B_kHz")], "10");
    EXPECT_EQ(chain[column("Pin_dBm")], "-30");
    EXPECT_EQ(chain[column("SNR_dB")], "10");
    EXPECT_EQ(chain[column("Tphys_K")], "290");
    EXPECT_EQ(chain[column("IMsum")], "coherent");
    EXPECT_EQ(chain[column("Pout_dBm")], "");
}

// A comma or a quote puts the field in quotes, with inner quotes doubled. A first character =, +,
// - or @ gets an apostrophe in front, so that a spreadsheet shows text and does not calculate.
// Only the first character counts: "a=b" and " =x" stay as they are. When both rules apply the
// apostrophe goes inside the quotes.
TEST(LineupReport, CsvNamesAsASpreadsheetReadsThem) {
    const struct {
        const char* name;
        const char* field;
    } cases[] = {
        {"LNA", "LNA"},         {"", ""},                   {"a,b", "\"a,b\""},   {"5\" dish", "\"5\"\" dish\""},
        {"=1+1", "'=1+1"},      {"+3 dB", "'+3 dB"},        {"-3 dB pad", "'-3 dB pad"},
        {"@SUM(A1)", "'@SUM(A1)"}, {"=A1,\"x\"", "\"'=A1,\"\"x\"\"\""}, {"a=b", "a=b"}, {" =x", " =x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(csv_text_field(c.name), c.field);
    }
}

// A lineup that fails: the CSV and the lineup's JSON go out with the field
// empty, the reason on standard error and status 3; the panels do not count.
TEST(LineupReport, AFailedTotalLeavesItsFieldEmpty) {
    // No B is given, so it is 0 and the noise figures of the chain have no value, while the
    // settings and the bandwidth itself are still printed.
    const Ran csv = run_line({"--print", "-n", "--lineup", "--csv", "--stage", "g=10,nf=2", "Pin=-20"});
    EXPECT_EQ(csv.status, status_calculation_failed);
    EXPECT_EQ(csv.err, "lineup: Pn and DR need a bandwidth B above 0 in panel 2\n");
    const std::vector<std::string> header = split(split(csv.out, "\r\n").at(0), ",");
    // Row 0 is the header, row 1 the single stage and row 2 the chain.
    const std::vector<std::string> chain = split(split(csv.out, "\r\n").at(2), ",");
    ASSERT_EQ(chain.size(), header.size());
    const auto field = [&](const char* name) {
        return chain.at(static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin()));
    };
    ASSERT_EQ(chain.at(0), "chain");
    EXPECT_EQ(field("Pn_dBm"), "");
    EXPECT_EQ(field("Sensitivity_dBm"), "");
    EXPECT_EQ(field("N0_dBm/Hz"), "");
    EXPECT_EQ(field("B_kHz"), "0");
    EXPECT_EQ(field("Pin_dBm"), "-20");
    const Ran json = run_line({"--print", "-n", "--lineup", "--json", "--stage", "g=10,nf=2", "Pin=-20"});
    EXPECT_EQ(json.status, status_calculation_failed);
    EXPECT_TRUE(json.out.ends_with("\"failed\": {\"lineup\": \"Pn and DR need a bandwidth B above 0 in panel 2\"}}\n"))
        << json.out;
    // A noise power here would be negative, so this text would betray a number that slipped
    // through; the next line asks for null instead.
    EXPECT_EQ(json.out.find("\"Pn\": -"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"Pn\": null"), std::string::npos) << json.out;
}

// --stage in place of the lineup file; NAME=VALUE settings over the file's;
// --save writes the lineup only when the command line changed it.
TEST(LineupReport, StagesAndSettingsInPlaceOfTheFileAndSaved) {
    // One story in several steps: each command works on the files the one before left behind, so
    // the order of the blocks matters. The old form without a heading line shows whether the
    // lineup file was written again.
    TempDir dir;
    const std::string values = dir.file("rx.dat");
    const std::string kept = dir.file("rx.lineup");
    const std::string old_form = "15,1.2,5,LNA\n10,8,,mixer\n";
    std::ofstream(kept, std::ios::binary) << old_form;

    // Neither stages nor settings: the file stays as it is, in its form.
    Ran ran = run_line({"--print", "--save", "-f", values, "B=10", "Poff=1", "Pon=2"});
    EXPECT_EQ(ran.status, status_done) << ran.err;
    EXPECT_EQ(read_file(kept), old_form);

    // --stage: the file's stages are not used, nor written without --save.
    ran = run_line({"--print", "--get", "lineup.G", "-f", values, "B=10", "--stage", "g=-3,name=pad"});
    // Only the pad counts. Had the file's stages been used the answer would be 25.
    EXPECT_EQ(ran.out, "-3\n");
    EXPECT_EQ(read_file(kept), old_form);

    // A setting over the file's stages, saved with them in the new form.
    ran = run_line({"--print", "--save", "-f", values, "B=10", "Poff=1", "Pon=2", "Pin=-40", "Tphys=300"});
    EXPECT_EQ(ran.status, status_done) << ran.err;
    // The stages come from the file and the settings from the command line. The settings left
    // empty here were never given and must not be written with the value in use for them.
    EXPECT_EQ(read_file(kept), lineup::lineup_file_text({lineup::Stage("LNA", 15.0f, 1.2f, 5.0f),
                                                          lineup::Stage("mixer", 10.0f, 8.0f, std::nullopt)},
                                                         {-40.0f, std::nullopt, 300.0f, std::nullopt}));
    ran = run_line({"--print", "--get", "lineup.Pin,lineup.Tphys,lineup.SNR", "-f", values, "B=10"});
    // -40 and 300 can only come from the file, since this command line does not name them. SNR was
    // never saved and shows the 0 that is in use without one.
    EXPECT_EQ(ran.out, "-40\n300\n0\n");

    // --stage with --save: the stages and the settings of the command line.
    ran = run_line({"--print", "--save", "--lineup", "-f", values, "B=10", "--stage", "g=-2,name=a,b",
                    "--stage", "g=20,nf=3,oip3=30", "SNR=6"});
    EXPECT_EQ(ran.status, status_done) << ran.err;
    // Pin and Tphys from the step before are gone: stages on the command line replace the whole
    // lineup, its settings included. The name comes last in its stage and takes the rest of the
    // text, so the comma in "a,b" belongs to it.
    EXPECT_EQ(read_file(kept), lineup::lineup_file_text({lineup::Stage("a,b", -2.0f, std::nullopt, std::nullopt),
                                                          lineup::Stage("", 20.0f, 3.0f, std::nullopt, 30.0f)},
                                                         {std::nullopt, 6.0f, std::nullopt, std::nullopt}));
    EXPECT_NE(ran.out.find(" 1 a,b "), std::string::npos) << ran.out;

    // No file yet and a setting alone: the lineup file is made.
    TempDir fresh;
    ran = run_line({"--print", "--save", "-f", fresh.file("x.dat"), "B=1", "Poff=1", "Pon=2", "SNR=3"});
    EXPECT_EQ(ran.status, status_done) << ran.err;
    // A lineup with a setting and no stage still counts as changed, so a file is made for it.
    EXPECT_EQ(read_file(fresh.file("x.lineup")), lineup::lineup_file_text({}, {std::nullopt, 3.0f, std::nullopt, std::nullopt}));
}

// The text is the shortest that reads back to the same single, so 2.4f gives "2.4" and not the
// digits of its exact value. The sign of -0 is kept, and the largest and smallest singles mark the
// ends of the range.
TEST(JsonReport, ShortestTextOfTheSingle) {
    const struct {
        float value;
        const char* text;
    } cases[] = {{0.0f, "0"}, {-0.0f, "-0"}, {2.4f, "2.4"}, {-130.5f, "-130.5"},
                 {864.5108f, "864.5108"}, {3.4028235e38f, "3.4028235e+38"}, {1e-45f, "1e-45"}};
    for (const auto& c : cases) EXPECT_EQ(json_number(c.value), c.text);
}

// --print --lineup --view prints a view as the page shows it after "v"
// (levels) or "v v" (the level diagram) on the same files, for a chain with
// Pin and the same chain without it (the levels but the noise empty, the
// diagram with the noise and OP1dB only). Only stage 1's ">" differs.
TEST(PrintReport, LineupViewsEqualThePageAfterV) {
    const std::string chain = "15,1.2,5,,18,LNA\n-2,,,,,filter\n10,8,15,,10,mixer\n-7,7,,30,3,mix 2\n";
    const struct {
        const char* view;  // as --view names it
        // The keys that lead to the same view on the page; the cascade is what the page opens
        // with, so it needs none. The last entry repeats the levels with a capital letter to show
        // that --view takes either case.
        std::string keys;  // on the page
    } views[] = {{"levels", "v"}, {"diagram", "vv"}, {"cascade", ""}, {"Levels", "v"}};
    const bool utf8 = console::set_up_locale();
    // The expected text is made with the glyphs that suit the locale just set up, so that both
    // sides draw the shade and the diagram in the same characters.
    const console::GlyphTable& glyphs = utf8 ? console::GlyphTable::utf8() : console::GlyphTable::current_locale();
    for (const std::string settings : {"Pin=-20\n", ""}) {
        for (const auto& v : views) {
            SCOPED_TRACE(std::string(v.view) + (settings.empty() ? ", no Pin" : ", Pin"));
            TempDir dir;
            const std::string values = dir.file("noimd.dat");
            std::ofstream(values, std::ios::binary) << sample_file;
            // The settings line belongs between the heading line and the stages; an empty
            // `settings` leaves the stages directly behind the heading.
            std::ofstream(dir.file("noimd.lineup"), std::ios::binary) << "# noimd lineup 2\n" + settings + chain;

            console::ScriptedBackend backend;
            backend.key(keys::sc(console::KEY_F2));
            type(backend, v.keys);
            backend.key(keys::F7);
            EXPECT_EQ(run_program(backend, values), 0);
            // Both sides pass through the same kind of trimmed text, so rows are compared without
            // their trailing blanks.
            std::istringstream page(screen_text(backend.shown(), glyphs));

            const Ran ran = run_line({"--print", "-f", values, "--lineup", "--view", v.view});
            EXPECT_EQ(ran.status, 0) << ran.err;
            std::istringstream printed(ran.out);
            int row = 0;
            // Walks both texts together, led by the page; the ASSERT stops at the first row the
            // printed view does not have.
            for (std::string shown, line; std::getline(page, shown);) {
                ++row;
                SCOPED_TRACE("row " + std::to_string(row));
                ASSERT_TRUE(std::getline(printed, line));
                if (row == lineup::first_stage_row) {
                    // Confirms the mark before removing it. The first three characters are plain
                    // ASCII, so byte 2 is column 3 even in UTF-8.
                    ASSERT_EQ(shown.substr(0, 3), " 1>");
                    shown[2] = ' ';
                }
                EXPECT_EQ(line, shown);
            }
            EXPECT_EQ(row, console::screen_rows);
            std::string rest;
            // The loop ends with the page's last row, so a printed view with extra lines would
            // pass it; this is where they are found.
            EXPECT_FALSE(std::getline(printed, rest)) << rest;
        }
    }
}

}  // namespace
}  // namespace noimd
