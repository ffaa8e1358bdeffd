#include "cli/command_line.h"

#include <string_view>
#include <utility>

#include "cli/figures.h"
#include "cli/number_argument.h"
#include "cli/same_name.h"
#include "cli/stage_spec.h"
#include "console/number_entry.h"
#include "console/printable.h"

namespace noimd {

namespace {

enum OptionCode : int { print_code = 256, json_code, save_code, lineup_code, get_code, stage_code, csv_code };

constexpr option options[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"file", required_argument, nullptr, 'f'},
    {"print", no_argument, nullptr, print_code},
    {"json", no_argument, nullptr, json_code},
    {"save", no_argument, nullptr, save_code},
    {"lineup", no_argument, nullptr, lineup_code},
    {"get", required_argument, nullptr, get_code},
    {"stage", required_argument, nullptr, stage_code},
    {"csv", no_argument, nullptr, csv_code},
    {"no-file", no_argument, nullptr, 'n'},
    {nullptr, 0, nullptr, 0},
};
// '-' first: the other arguments come back in place, as code 1, so they are
// read in order whatever POSIXLY_CORRECT says; then ':' makes getopt_long
// answer ':' for a missing argument. It prints nothing itself (opterr is
// cleared as well).
constexpr const char* short_options = "-:hVf:n";

// The inputs and results of the figure table (not the lineup's figures):
// what a NAME=VALUE argument may name, in the order of the values file.
const Figure* main_figure(std::string_view name) {
    for (const Figure& figure : figure_table()) {
        if (!is_lineup_figure(figure) && same_name(name, figure.name)) return &figure;
    }
    return nullptr;
}

std::string input_list() {
    std::string list;
    for (const Figure& figure : figure_table()) {
        if (figure.source != FigureSource::input) continue;
        if (!list.empty()) list += ", ";
        list += figure.name;
    }
    list += " and the lineup's ";
    const char* between = "";
    for (const lineup::SettingName& setting : lineup::setting_names) {
        list.append(between).append(setting.name);
        between = ", ";
    }
    return list;
}

ParseResult failed(std::string message) { return {std::nullopt, {std::move(message)}}; }

// "-f" or "--file", as the argument just read by getopt_long spelt it: the
// long form is "--file=NAME" in one argument or "--file" (or an abbreviation)
// followed by NAME; "-f" may close a group of letters ("-Vf NAME").
std::string file_option_as_given(int argc, char* const argv[]) {
    const auto long_form = [&](int index) {
        return index >= 1 && index < argc && std::string_view(argv[index]).starts_with("--");
    };
    const std::string_view last = optind >= 1 && optind <= argc ? argv[optind - 1] : "";
    if (last.starts_with("--") && last.find('=') != std::string_view::npos) return "--file";
    if (last.starts_with("-") && !last.starts_with("--")) return "-f";  // -f with no argument left
    return long_form(optind - 1) || long_form(optind - 2) ? "--file" : "-f";
}

// NAME=VALUE as the number entry of NAME's panel would take VALUE.
// A chain setting takes the same numbers; Tphys must be above 0 K.
std::optional<UsageError> read_assignment(std::string_view argument, CommandLine& line) {
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const std::string_view text = argument.substr(equals + 1);
    const Figure* found = main_figure(name);
    if (found != nullptr && found->source != FigureSource::input)
        return UsageError{std::string(found->name) + " is a result and cannot be set; the inputs are " + input_list()};
    const lineup::SettingName* setting = nullptr;
    for (const lineup::SettingName& candidate : lineup::setting_names) {
        if (same_name(name, candidate.name)) setting = &candidate;
    }
    if (found == nullptr && setting == nullptr)
        return UsageError{console::quoted(name) + " is not an input; the inputs are " + input_list()};
    const char* shown_name = found != nullptr ? found->name : setting->name;
    const console::ParsedNumber number = console::parse_number(text);
    if (!number.ok) return UsageError{number_refusal(std::string(shown_name) + "=" + std::string(text), number.rejection)};
    if (setting != nullptr) {
        if (setting->member == &lineup::ChainSettings::Tphys && !(number.value > 0.0f))
            return UsageError{console::quoted(argument) + ": Tphys must be above 0 K"};
        line.settings.push_back({setting->member, setting->name, number.value, std::string(argument)});
        return std::nullopt;
    }
    line.assignments.push_back({found->saved, found->name, number.value, std::string(argument)});
    return std::nullopt;
}

// --stage SPEC: the next stage of the lineup.
std::optional<UsageError> read_stage(std::string_view spec, std::vector<lineup::Stage>& stages) {
    const std::size_t number = stages.size() + 1;
    if (number > lineup::max_stages) {
        return UsageError{stage_spec_label(spec, number) + ": a lineup holds at most " +
                          std::to_string(lineup::max_stages) + " stages"};
    }
    StageSpec read = read_stage_spec(spec, number);
    if (!read.stage) return UsageError{std::move(read.error)};
    stages.push_back(std::move(*read.stage));
    return std::nullopt;
}

// --get's NAME[,NAME...], each looked up in the figure table.
std::optional<UsageError> read_names(std::string_view names, std::vector<const Figure*>& out) {
    const std::string given(names);
    for (;;) {
        const std::size_t comma = names.find(',');
        const std::string_view name = names.substr(0, comma);
        const Figure* figure = find_figure(name);
        if (figure == nullptr) {
            // Appended piece by piece: GCC's -O3 -Wrestrict misreads the
            // chain of operator+ on a literal here.
            std::string message = "'";
            if (name.empty()) {
                message.append("--get ").append(given).append("': a name is empty");
            } else {
                message.append(name).append("' is not a figure");
            }
            message.append("; the figures are ").append(figure_names());
            return UsageError{std::move(message)};
        }
        out.push_back(figure);
        if (comma == std::string_view::npos) return std::nullopt;
        names.remove_prefix(comma + 1);
    }
}

// An argument that is not an option: NAME=VALUE or nothing.
std::optional<UsageError> read_argument(std::string_view argument, CommandLine& line) {
    if (argument.find('=') == std::string_view::npos || argument.starts_with('='))
        return UsageError{console::quoted(argument) + " is neither an option nor NAME=VALUE"};
    return read_assignment(argument, line);
}

}  // namespace

const option* long_options() { return options; }

ParseResult parse_command_line(int argc, char* const argv[]) {
    CommandLine line;
    opterr = 0;
    optind = 0;  // a fresh scan (0 also resets GNU getopt's inner state)
    for (;;) {
        const int previous = optind == 0 ? 1 : optind;
        const int code = getopt_long(argc, argv, short_options, options, nullptr);
        if (code == -1) break;
        switch (code) {
            case 'h': line.help = true; break;
            case 'V': line.version = true; break;
            case 'f':
                line.file = optarg;
                line.file_named = true;
                if (line.file.empty())
                    return failed("option '" + file_option_as_given(argc, argv) + "' needs a file name, not an empty one");
                break;
            case print_code: line.print = true; break;
            case json_code: line.json = true; break;
            case save_code: line.save = true; break;
            case lineup_code: line.lineup = true; break;
            case get_code:
                if (auto error = read_names(optarg, line.get)) return failed(error->message);
                break;
            case 'n': line.no_file = true; break;
            case stage_code:
                if (auto error = read_stage(optarg, line.stages)) return failed(error->message);
                break;
            case csv_code: line.csv = true; break;
            case 1:
                if (auto error = read_argument(optarg, line)) return failed(error->message);
                break;
            case ':': {
                if (optopt == get_code) return failed("option '--get' needs a name; the figures are " + figure_names());
                if (optopt == stage_code)
                    return failed(std::string("option '--stage' needs a SPEC such as g=15,nf=1.5,name=LNA; the keys are ") +
                                  stage_keys);
                return failed("option '" + file_option_as_given(argc, argv) + "' needs a file name");
            }
            default: {
                // The argument in hand: past it when getopt moved on, or
                // still in it (an unknown letter inside a group like -xV).
                const std::string_view given = argv[optind > previous ? optind - 1 : optind];
                if (given.starts_with("--")) {
                    const std::string name(given.substr(0, given.find('=')));
                    if (optopt != 0) return failed("option '" + console::printable(name) + "' takes no value");
                    return failed("unknown option '" + console::printable(name) + "'");
                }
                return failed("unknown option '-" + console::printable(std::string(1, static_cast<char>(optopt))) +
                              "'");
            }
        }
    }
    // After "--".
    for (int i = optind; i < argc; ++i) {
        if (auto error = read_argument(argv[i], line)) return failed(error->message);
    }
    if (line.help || line.version) return {line, {}};
    if (!line.print) {
        if (!line.assignments.empty())
            return failed(console::quoted(line.assignments.front().argument) + " needs --print");
        if (!line.settings.empty()) return failed(console::quoted(line.settings.front().argument) + " needs --print");
        if (!line.stages.empty()) return failed("--stage needs --print");
        if (line.csv) return failed("--csv needs --print --lineup");
        if (line.json) return failed("--json needs --print");
        if (line.save) return failed("--save needs --print");
        if (line.lineup) return failed("--lineup needs --print");
        if (!line.get.empty()) return failed("--get needs --print");
        if (line.no_file) return failed("--no-file needs --print (the calculator itself keeps a file)");
    }
    if (line.no_file && line.file_named) return failed("--no-file and --file do not go together");
    if (line.no_file && line.save) return failed("--no-file and --save do not go together (no file to save to)");
    if (!line.get.empty() && line.json) return failed("--get and --json do not go together");
    if (!line.get.empty() && line.lineup)
        return failed("--get and --lineup do not go together (name lineup figures as lineup.NAME)");
    if (line.csv && line.json) return failed("--csv and --json do not go together");
    if (line.csv && !line.get.empty()) return failed("--csv and --get do not go together");
    if (line.csv && !line.lineup) return failed("--csv needs --lineup (the CSV is the lineup's stage table)");
    return {line, {}};
}

const char* usage_text() {
    return "Usage: noimd [-f FILE] [--print [--json | --lineup] [--save] [NAME=VALUE ...]]\n"
           "       noimd [-f FILE] --print --get NAME[,NAME...] [--save] [NAME=VALUE ...]\n"
           "       noimd -n --print [--json | --lineup | --get NAME[,NAME...]] [NAME=VALUE ...]\n"
           "       noimd --print --lineup [--json|--csv] [--stage SPEC ...] [NAME=VALUE ...]\n"
           "Receiver front-end calculator: two-tone IMD, noise floor and Y-factor noise figure\n"
           "on one full screen, and a receiver lineup page. With --print, the same screens\n"
           "(or JSON) for scripts and notes.\n"
           "\n"
           "  -f, --file FILE  read the values from FILE and save them there at F7,\n"
           "                   instead of ./noimd.dat; the lineup is kept beside it in\n"
           "                   FILE with .lineup in place of its extension\n"
           "      --print      print the main screen as text after the assignments and\n"
           "                   the three recomputations; uses no terminal\n"
           "      --json       with --print: the inputs, results and lineup as one JSON\n"
           "                   object; with --lineup too, the lineup's alone\n"
           "      --lineup     with --print: print the lineup page instead of the main\n"
           "                   screen (B=VALUE sets the bandwidth of its Pn and DR)\n"
           "      --csv        with --print --lineup: the lineup's stage table as CSV\n"
           "      --stage SPEC\n"
           "                   with --print: one stage of the lineup, in place of the\n"
           "                   lineup file's, in order (at most 12): SPEC is key=value\n"
           "                   pairs g, nf, iip3 or oip3, op1db, name (last, may hold\n"
           "                   commas), e.g. g=15,nf=1.5,iip3=5,op1db=18,name=LNA; g is\n"
           "                   required, nf left out only on a passive stage (g <= 0)\n"
           "      --get NAME[,NAME...]\n"
           "                   with --print: only these figures, one a line, as plain\n"
           "                   numbers: any input or result (Pn, IP3i, NFtot, ...) and\n"
           "                   the lineup's lineup.G, lineup.NF, lineup.Sensitivity, ...;\n"
           "                   a figure that cannot be computed leaves its line empty\n"
           "                   (status 3)\n"
           "      --save       with --print: save the values afterwards, as F7 does, and\n"
           "                   the lineup when --stage or Pin, SNR, Tphys changed it\n"
           "  -n, --no-file    with --print: start from zeros, read no values file and\n"
           "                   no lineup file (not with -f or --save)\n"
           "  -h, --help       show this help and exit\n"
           "  -V, --version    show the version and exit\n"
           "\n"
           "NAME=VALUE sets one input as if VALUE were typed into its panel (IM=12 stores\n"
           "-12, NF sets T and T sets NF). The inputs: G Pi IM Pix B NF T ENR Pon Poff NF2 G1\n"
           "(any case), and the lineup's chain settings Pin (dBm, each of two tones), SNR\n"
           "(dB) and Tphys (K, above 0). VALUE takes every form the number entry takes:\n"
           "-60, 1e3, &HFF.\n"
           "\n"
           "Exit status: 0 done, 1 could not run or save, 2 usage error,\n"
           "3 a calculation failed in --print.\n"
           "\n"
           "Full documentation: man noimd\n";
}

}  // namespace noimd
