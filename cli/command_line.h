#pragma once
// The command line: options, NAME=VALUE assignments, and the usage text.
#include <optional>
#include <string>
#include <vector>

#include "calc/saved_values.h"
#include "cli/figures.h"
#include "cli/option_table.h"
#include "lineup/lineup.h"
#include "lineup/lineup_columns.h"

namespace noimd {

// One NAME=VALUE argument, its value already read by the number reader.
struct Assignment {
    float SavedValues::*input = nullptr;
    std::string name;  // as the screen names the input ("Pi", "NF2")
    float value = 0.0f;
    std::string argument;  // NAME=VALUE as given
};

// One NAME=VALUE argument that sets a chain setting of the lineup: a number
// (Pin, SNR, Tphys) or the IM sum (IMsum=coherent|power).
struct SettingAssignment {
    std::optional<float> lineup::ChainSettings::*setting = nullptr;  // none for IMsum
    std::string name;  // "Pin", "SNR", "Tphys", "IMsum"
    float value = 0.0f;
    std::string argument;
    calc::ImSum im_sum = calc::ImSum::coherent;  // IMsum's value

    void apply(lineup::ChainSettings& settings) const {
        if (setting) settings.*setting = value;
        else settings.IMsum = im_sum;
    }
};

struct CommandLine {
    bool help = false;
    bool version = false;
    bool print = false;
    bool json = false;
    bool save = false;
    bool lineup = false;  // --lineup: the lineup page in place of the main screen
    bool csv = false;     // --csv: with --lineup, the stage table as CSV
    bool svg = false;     // --svg: with --lineup, the level diagram as an SVG document
    // --view: with --lineup, the page's view to print.
    lineup::View view = lineup::View::Cascade;
    // --get: these figures, one a line, in place of the screen (a name given
    // twice is here twice). Empty without --get.
    std::vector<GetName> get;
    bool no_file = false;  // -n/--no-file: start from zeros, read no file
    std::string file = "noimd.dat";
    bool file_named = false;  // given with -f/--file
    std::vector<Assignment> assignments;
    std::vector<SettingAssignment> settings;  // in the order given
    // --stage, in order: the lineup in place of the lineup file's. Empty
    // without --stage.
    std::vector<lineup::Stage> stages;
};

// What went wrong with the arguments, as one line without the program name.
struct UsageError {
    std::string message;
};

// Parses argv with getopt_long ("--" ends the options). Either the parsed
// line or the first error found.
struct ParseResult {
    std::optional<CommandLine> line;
    UsageError error;
};
ParseResult parse_command_line(int argc, char* const argv[]);

// The text --help prints: the forms, the option lines of the option table,
// then the assignments and the exit status.
const char* usage_text();
// The line that follows every usage error.
inline constexpr const char* usage_hint = "Try 'noimd --help' for more information.";

}  // namespace noimd
