/*
 * Keeps the command line's options in one constexpr table and derives from it what the parser,
 * --help and the checks between options use. A row's place in the table is its OptionId, which is
 * checked while compiling, so an id indexes the table directly. A code from getopt_long leads back
 * to its row through option_of_code, and the ids of the options given, marked in an OptionsGiven,
 * go to option_conflict for the first refusal. The pointers, references and spans handed out lead
 * to static storage, so they stay valid for the whole run.
 */
#include "cli/option_table.h"

#include <cstddef>
#include <iterator>

#include "lineup/lineup.h"

namespace noimd {

namespace {

using Id = OptionId;

// Link slots left out keep OptionId::none, which the checks skip. An excluded pair stands on one
// row only, such as --get with --lineup on the get row; that is enough, since option_conflict goes
// through every given row whatever the order on the command line.
constexpr OptionRow table[] = {
    {Id::file, "file", 'f', "FILE",
     "read the values from FILE and save them there at F7,\n"
     "instead of ./noimd.dat; the lineup is kept beside it in\n"
     "FILE with .lineup in place of its extension"},
    {Id::print, "print", 0, nullptr,
     "print the main screen as text after the assignments and\n"
     "the three recomputations; uses no terminal"},
    {Id::json, "json", 0, nullptr,
     "with --print: the inputs, results and lineup as one JSON\n"
     "object; with --lineup too, the lineup's alone",
     {{{Id::print}}}},
    {Id::lineup, "lineup", 0, nullptr,
     "with --print: print the lineup page instead of the main\n"
     "screen (B=VALUE sets the bandwidth of its Pn and DR)",
     {{{Id::print}}}},
    {Id::csv, "csv", 0, nullptr, "with --print --lineup: the lineup's stage table as CSV",
     {{{Id::print}, {Id::lineup, "the CSV is the lineup's stage table"}}},
     {{{Id::json}, {Id::get}}}},
    {Id::svg, "svg", 0, nullptr, "with --print --lineup: the level diagram as an SVG picture",
     {{{Id::print}, {Id::lineup, "the SVG is the lineup's level diagram"}}},
     {{{Id::json}, {Id::csv}, {Id::get}}}},
    {Id::view, "view", 0, "VIEW",
     "with --print --lineup: the page in VIEW, as \"v\" shows\n"
     "it: cascade (the default), levels, diagram or second",
     {{{Id::print}, {Id::lineup, "it is a view of the lineup page"}}},
     {{{Id::json}, {Id::csv}, {Id::svg}, {Id::get}}}},
    {Id::stage, "stage", 0, "SPEC",
     "with --print: one stage of the lineup, in place of the\n"
     "lineup file's, in order (at most 12): SPEC is key=value\n"
     "pairs g, nf, iip3 or oip3, op1db, iip2 or oip2, name (last,\n"
     "may hold commas), e.g. g=15,nf=1.5,iip3=5,op1db=18,name=LNA;\n"
     "g is required, nf left out only on a passive stage (g <= 0);\n"
     "the last stage may be an ADC: adc=FS with nsd=NSD, or with\n"
     "snr=SNR,rate=MS/s",
     {{{Id::print}}}},
    {Id::get, "get", 0, "NAME[,NAME...]",
     "with --print: only these figures, one a line, as plain\n"
     "numbers: any input or result (Pn, IP3i, NFtot, ...), the\n"
     "lineup's lineup.NF, ... and stage K's lineup.K.Grun, ...;\n"
     "a figure that cannot be computed leaves its line empty\n"
     "(status 3)",
     {{{Id::print}}},
     {{{Id::json}, {Id::lineup, "name lineup figures as lineup.NAME"}}}},
    {Id::save, "save", 0, nullptr,
     "with --print: save the values afterwards, as F7 does, and\n"
     "the lineup when --stage or a chain setting changed it",
     {{{Id::print}}}},
    {Id::no_file, "no-file", 'n', nullptr,
     "with --print: start from zeros, read no values file and\n"
     "no lineup file (not with -f or --save)",
     {{{Id::print, "the calculator itself keeps a file"}}},
     {{{Id::file}, {Id::save, "no file to save to"}}}},
    {Id::help, "help", 'h', nullptr, "show this help and exit"},
    {Id::version, "version", 'V', nullptr, "show the version and exit"},
};

// --stage's help says "(at most 12)".
static_assert(lineup::max_stages == 12, "the --stage help names the lineup's limit");

// The option names end at this column of --help; the help text starts two
// columns further.
constexpr std::size_t help_column = 19;

// One past the character codes, for the options without a short name.
constexpr int first_long_code = 256;

constexpr std::size_t option_count = std::size(table);

// option_row finds a row by its place.
constexpr bool rows_in_id_order() {
    // The loop catches a row out of place. A row missing at the end leaves all the others in
    // place, so only the count below catches it; for that, OptionId::none must stay last in the
    // enum.
    for (std::size_t i = 0; i < option_count; ++i) {
        if (static_cast<std::size_t>(table[i].id) != i) return false;
    }
    return option_count == static_cast<std::size_t>(OptionId::none);
}
static_assert(rows_in_id_order(), "the rows of the option table follow OptionId");

// A short name is its own code. The others get 256 plus their id, so --print (id 1) is 257 and
// cannot meet a character's code.
constexpr int code_of(const OptionRow& row) {
    return row.short_name != 0 ? row.short_name : first_long_code + static_cast<int>(row.id);
}

constexpr std::array<option, option_count + 1> make_long_options() {
    std::array<option, option_count + 1> options{};
    for (std::size_t i = 0; i < option_count; ++i) {
        // The null flag makes getopt_long return the code in the last member instead of storing it
        // somewhere.
        options[i] = {table[i].long_name, table[i].argument != nullptr ? required_argument : no_argument, nullptr,
                      code_of(table[i])};
    }
    options[option_count] = {nullptr, 0, nullptr, 0};
    return options;
}

std::string make_short_options() {
    // With the rows above the result is "-:f:nhV": only -f takes an argument.
    std::string letters = "-:";
    for (const OptionRow& row : table) {
        if (row.short_name == 0) continue;
        letters += row.short_name;
        if (row.argument != nullptr) letters += ':';
    }
    return letters;
}

// Brings its own leading space, so it can be appended to a finished refusal; a link without a why
// adds nothing.
std::string because(const OptionLink& link) {
    std::string text;
    if (link.why != nullptr) text.append(" (").append(link.why).append(")");
    return text;
}

// The row's need of --print, or nullptr when it has none.
const OptionLink* print_need(const OptionRow& row) {
    for (const OptionLink& need : row.needs) {
        if (need.option == OptionId::print) return &need;
    }
    return nullptr;
}

}  // namespace

std::span<const OptionRow> option_table() { return table; }

// The id must not be OptionId::none, whose place is one past the last row; option_conflict tests
// its link slots for it before calling.
const OptionRow& option_row(OptionId id) { return table[static_cast<std::size_t>(id)]; }

int option_code(const OptionRow& row) { return code_of(row); }

// Code 1 (a plain argument), ':' (a missing argument) and '?' (an unknown option) belong to no row
// and give nullptr, so the caller has to handle them itself.
const OptionRow* option_of_code(int code) {
    for (const OptionRow& row : table) {
        if (option_code(row) == code) return &row;
    }
    return nullptr;
}

const option* long_options() {
    static constexpr std::array<option, option_count + 1> options = make_long_options();
    return options.data();
}

const char* short_options() {
    // Built at the first call and kept, because the pointer returned leads into this string.
    static const std::string letters = make_short_options();
    return letters.c_str();
}

std::string long_form(const OptionRow& row) { return std::string("--").append(row.long_name); }

std::string option_help_lines() {
    std::string lines;
    for (const OptionRow& row : table) {
        std::string names = "  ";
        names += row.short_name != 0 ? std::string("-") + row.short_name + ", " : std::string("    ");
        names += long_form(row);
        if (row.argument != nullptr) names.append(" ").append(row.argument);
        // Two blanks must fit between the names and the help text. "  -f, --file FILE" has 17
        // characters and just fits in 19; "      --stage SPEC" has 18, so its help starts on the
        // next line.
        if (names.size() + 2 > help_column) {
            names += '\n';
            names.append(help_column, ' ');
        } else {
            names.resize(help_column, ' ');
        }
        lines += names;
        // Each newline in the help text is followed by the indent, so continuation lines start at
        // the same column as the first.
        for (const char* c = row.help; *c != '\0'; ++c) {
            lines += *c;
            if (*c == '\n') lines.append(help_column, ' ');
        }
        lines += '\n';
    }
    return lines;
}

std::optional<std::string> option_conflict(const OptionsGiven& given) {
    const auto is_given = [&](OptionId id) { return given[static_cast<std::size_t>(id)]; };
    // Without --print the line is no report at all: say everything the
    // option needs.
    if (!is_given(OptionId::print)) {
        // One message names all the needs: --csv alone gives "--csv needs --print --lineup". Only
        // the why of the --print link is added, so --no-file alone ends with "(the calculator
        // itself keeps a file)" and --csv with nothing.
        for (const OptionRow& row : table) {
            const OptionLink* needs_print = print_need(row);
            if (!is_given(row.id) || needs_print == nullptr) continue;
            // Appended piece by piece: GCC's -O3 -Wrestrict misreads a
            // chain of operator+ on a literal.
            std::string message = long_form(row);
            message.append(" needs");
            for (const OptionLink& need : row.needs) {
                if (need.option != OptionId::none) message.append(" ").append(long_form(option_row(need.option)));
            }
            return message.append(because(*needs_print));
        }
    }
    // Exclusions come before the remaining needs: --print --csv --json is refused as a pair that
    // does not go together, although --lineup is missing too.
    for (const OptionRow& row : table) {
        if (!is_given(row.id)) continue;
        for (const OptionLink& excluded : row.excludes) {
            if (excluded.option != OptionId::none && is_given(excluded.option)) {
                std::string message = long_form(row);
                message.append(" and ").append(long_form(option_row(excluded.option)));
                return message.append(" do not go together").append(because(excluded));
            }
        }
    }
    // A missing --print was refused above, so with the present rows only --lineup can be missing
    // here: --print --svg gives "--svg needs --lineup (the SVG is the lineup's level diagram)".
    for (const OptionRow& row : table) {
        if (!is_given(row.id)) continue;
        for (const OptionLink& need : row.needs) {
            if (need.option != OptionId::none && !is_given(need.option)) {
                std::string message = long_form(row);
                return message.append(" needs ").append(long_form(option_row(need.option))).append(because(need));
            }
        }
    }
    return std::nullopt;
}

}  // namespace noimd
