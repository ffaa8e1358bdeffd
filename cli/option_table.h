#pragma once
// Every command-line option once: its names, its argument, its help text and
// what it needs and excludes. getopt_long's table, the short-option string,
// the option lines of --help and the checks between options are all built
// from it; the manual page and the bash completion are tested against it.
#include <getopt.h>

#include <array>
#include <optional>
#include <span>
#include <string>

namespace noimd {

enum class OptionId { file, print, json, lineup, csv, svg, view, stage, get, save, no_file, help, version, none };

// One option another needs or excludes, with the why the refusal gives in
// parentheses (nullptr for none).
struct OptionLink {
    OptionId option = OptionId::none;
    const char* why = nullptr;
};

struct OptionRow {
    OptionId id;
    const char* long_name;      // "file", given as --file
    char short_name;            // 'f', given as -f; 0 for none
    const char* argument;       // "FILE" as --help names it; nullptr when it takes none
    const char* help;           // the help lines beside the option, '\n' between them
    std::array<OptionLink, 2> needs{};     // refused without each
    std::array<OptionLink, 4> excludes{};  // refused together with each
};

// In the order --help lists them.
std::span<const OptionRow> option_table();

const OptionRow& option_row(OptionId id);

// getopt_long's code for the option: its short name, or one past the
// characters for an option that has none.
int option_code(const OptionRow& row);
// The option of a code getopt_long returned, or nullptr.
const OptionRow* option_of_code(int code);

// The options the parser takes, ended by an all-zero entry.
const option* long_options();
// '-' first: the other arguments come back in place, as code 1, so they are
// read in order whatever POSIXLY_CORRECT says; then ':' makes getopt_long
// answer ':' for a missing argument. Then each short name, with ':' when it
// takes an argument.
const char* short_options();

// "--file", "--no-file".
std::string long_form(const OptionRow& row);

// The option lines of --help: "  -f, --file FILE  read ..." with the help
// text from column 20, on a line of its own when the option is too long.
std::string option_help_lines();

// Which options a command line gave, by OptionId.
using OptionsGiven = std::array<bool, static_cast<std::size_t>(OptionId::none)>;

// The first refusal of the options given, in the order
// of the table: first every option that needs --print when it is not there
// (naming all it needs), then every pair that does not go together, then
// every other need that is missing. None when the options go together.
std::optional<std::string> option_conflict(const OptionsGiven& given);

}  // namespace noimd
