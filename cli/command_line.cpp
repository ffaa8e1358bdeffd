/*
 * Turns argv into a CommandLine, or stops at the first error with a one-line message.
 * parse_command_line loops over getopt_long, hands option values to read_names, read_stage and
 * read_view, and passes other arguments through read_argument to read_assignment; these append to
 * or set fields of the same CommandLine. Checks on how arguments combine wait until the whole list
 * is read, so the order of options does not affect them. The scan runs on getopt's global
 * variables, so two parses must not overlap.
 */
#include "cli/command_line.h"

#include <string_view>
#include <utility>

#include "calc/formulas/lineup_cascade.h"
#include "cli/figures.h"
#include "cli/number_argument.h"
#include "cli/same_name.h"
#include "cli/stage_spec.h"
#include "console/number_entry.h"
#include "console/printable.h"

namespace noimd {

namespace {

// Kept apart from lineup::setting_names because it takes a word, while the entries there lead to a
// number member.
constexpr const char* im_sum_setting = "IMsum";

// The inputs and results of the figure table (not the lineup's figures):
// what a NAME=VALUE argument may name, in the order of the values file.
const Figure* main_figure(std::string_view name) {
    for (const Figure& figure : figure_table()) {
        if (same_name(name, figure.name)) return &figure;
    }
    // Null is not yet an error: read_assignment still looks for the name among the chain settings.
    return nullptr;
}

std::string input_list() {
    std::string list;
    for (const Figure& figure : figure_table()) {
        // Results are left out, since the messages that use this list tell the user what can be
        // set.
        if (figure.source != FigureSource::input) continue;
        if (!list.empty()) list += ", ";
        list += figure.name;
    }
    list += " and the lineup's ";
    // Empty for the first setting, because the words just appended already lead into it; from then
    // on it is the comma, which also joins IMsum to the end.
    const char* between = "";
    for (const lineup::SettingName& setting : lineup::setting_names) {
        list.append(between).append(setting.name);
        between = ", ";
    }
    list.append(between).append(im_sum_setting);
    return list;
}

// The empty line is what marks failure; the message travels in the error beside it.
ParseResult failed(std::string message) { return {std::nullopt, {std::move(message)}}; }

// "-f" or "--file", as the argument just read by getopt_long spelt it: the
// long form is "--file=NAME" in one argument or "--file" (or an abbreviation)
// followed by NAME; "-f" may close a group of letters ("-Vf NAME").
std::string file_option_as_given(int argc, char* const argv[]) {
    // Index 0 is the program name and argc is past the last argument, so both ends are excluded
    // before argv is read.
    const auto long_form = [&](int index) {
        return index >= 1 && index < argc && std::string_view(argv[index]).starts_with("--");
    };
    // getopt has already moved on, so the argument it took last is the one before optind.
    const std::string_view last = optind >= 1 && optind <= argc ? argv[optind - 1] : "";
    if (last.starts_with("--") && last.find('=') != std::string_view::npos) return "--file";
    if (last.starts_with("-") && !last.starts_with("--")) return "-f";  // -f with no argument left
    // Here the last argument is either the option itself or its separate value. With --file and an
    // empty value, optind - 1 is the empty string and optind - 2 is "--file", so the long form is
    // reported; with -f and an empty value neither starts with two hyphens, so "-f" is.
    return long_form(optind - 1) || long_form(optind - 2) ? "--file" : "-f";
}

// NAME=VALUE as the number entry of NAME's panel would take VALUE.
// A chain setting takes the same numbers; Tphys must be above 0 K, Tsrc 0 K
// or above. IMsum takes a word.
std::optional<UsageError> read_assignment(std::string_view argument, CommandLine& line) {
    // read_argument lets through only arguments with an equals sign after at least one character,
    // so the name is not empty. The split is at the first sign; "Pi=" gives an empty text, which
    // goes on to the number reader.
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const std::string_view text = argument.substr(equals + 1);
    // Tested before the number is read, since "coherent" or "power" would be refused there.
    if (same_name(name, im_sum_setting)) {
        const std::optional<calc::ImSum> sum = lineup::im_sum_named(text);
        if (!sum) return UsageError{console::quoted(argument) + ": IMsum is coherent or power"};
        // The member pointer stays null, which is how SettingAssignment::apply knows to use im_sum
        // instead of value.
        SettingAssignment setting;
        setting.name = im_sum_setting;
        setting.argument = std::string(argument);
        setting.im_sum = *sum;
        line.settings.push_back(std::move(setting));
        return std::nullopt;
    }
    const Figure* found = main_figure(name);
    // A result gets its own message before the general one, so the user learns that the name
    // exists but is computed.
    if (found != nullptr && found->source != FigureSource::input)
        return UsageError{std::string(found->name) + " is a result and cannot be set; the inputs are " + input_list()};
    const lineup::SettingName* setting = nullptr;
    for (const lineup::SettingName& candidate : lineup::setting_names) {
        if (same_name(name, candidate.name)) setting = &candidate;
    }
    if (found == nullptr && setting == nullptr)
        return UsageError{console::quoted(name) + " is not an input; the inputs are " + input_list()};
    // At least one of the two pointers is set after the check above, so setting is followed only
    // when found is null.
    const char* shown_name = found != nullptr ? found->name : setting->name;
    const console::ParsedNumber number = console::parse_number(text);
    if (!number.ok) return UsageError{number_refusal(std::string(shown_name) + "=" + std::string(text), number.rejection)};
    // Chain settings have their range checked here, after the number has parsed; a panel input is
    // stored without a range check at this point.
    if (setting != nullptr) {
        if (const std::optional<std::string> refusal = lineup::setting_refusal(setting->member, number.value))
            return UsageError{console::quoted(argument) + ": " + *refusal};
        line.settings.push_back({setting->member, setting->name, number.value, std::string(argument)});
        return std::nullopt;
    }
    // The argument is kept as given so that a later message, such as the one about a missing
    // --print, can quote it.
    line.assignments.push_back({found->saved, found->name, number.value, std::string(argument)});
    return std::nullopt;
}

// --stage SPEC: the next stage of the lineup.
std::optional<UsageError> read_stage(std::string_view spec, std::vector<lineup::Stage>& stages) {
    // Counted from 1 for the messages: with two stages stored, the next is stage 3.
    const std::size_t number = stages.size() + 1;
    // The limit is tested before the spec is read, so one stage too many is reported as such even
    // if its text is also malformed.
    if (number > lineup::max_stages) {
        return UsageError{stage_spec_label(spec, number) + ": a lineup holds at most " +
                          std::to_string(lineup::max_stages) + " stages"};
    }
    // An ADC is accepted when it arrives; only a following stage shows that it is not the last, so
    // the refusal falls on that one. The empty test must come first, as back() needs an element.
    if (!stages.empty() && stages.back().adc) {
        return UsageError{stage_spec_label(spec, number) + ": stage " + std::to_string(number - 1) +
                          " is an ADC, and an ADC is only ever the last stage"};
    }
    StageSpec read = read_stage_spec(spec, number);
    if (!read.stage) return UsageError{std::move(read.error)};
    stages.push_back(std::move(*read.stage));
    return std::nullopt;
}

// --get's NAME[,NAME...], each looked up in the figure table.
std::optional<UsageError> read_names(std::string_view names, std::vector<GetName>& out) {
    // names shrinks from the front as the loop runs, so the full list is kept for the message
    // about an empty name.
    const std::string given(names);
    for (;;) {
        const std::size_t comma = names.find(',');
        // Without a comma the count is npos, and substr then takes all that is left.
        const std::string_view name = names.substr(0, comma);
        const std::optional<GetName> figure = find_figure(name);
        if (!figure) {
            // Appended piece by piece: GCC's -O3 -Wrestrict misreads the
            // chain of operator+ on a literal here. What was given is
            // quoted escaped and cut, as every message quotes it.
            std::string message;
            if (name.empty()) {
                message.append(console::quoted("--get " + given)).append(": a name is empty");
            } else {
                message.append(console::quoted(name)).append(" is not a figure");
            }
            message.append("; the figures are ").append(figure_names());
            return UsageError{std::move(message)};
        }
        out.push_back(*figure);
        // Only a missing comma ends the list. After the first name in "NF," the rest is empty but
        // the loop runs once more, so a trailing comma leads to a lookup of an empty name instead
        // of being passed over.
        if (comma == std::string_view::npos) return std::nullopt;
        names.remove_prefix(comma + 1);
    }
}

// "cascade, levels, diagram, second": the lineup page's views as --view names them.
std::string view_names() {
    std::string names;
    for (const lineup::ViewLayout& layout : lineup::views) names.append(names.empty() ? "" : ", ").append(layout.name);
    return names;
}

// --view VIEW: one of the page's views, by the name in any case.
std::optional<UsageError> read_view(std::string_view name, lineup::View& view) {
    // view is written only on a match, so without a valid name the caller's value stays.
    for (const lineup::ViewLayout& layout : lineup::views) {
        if (same_name(name, layout.name)) {
            view = layout.view;
            return std::nullopt;
        }
    }
    std::string message = console::quoted(name);
    message.append(" is not a view of the lineup page; the views are ").append(view_names());
    return UsageError{std::move(message)};
}

// An argument that is not an option: NAME=VALUE or nothing.
std::optional<UsageError> read_argument(std::string_view argument, CommandLine& line) {
    // Text such as "=5" is refused here too, because it names nothing to set.
    if (argument.find('=') == std::string_view::npos || argument.starts_with('='))
        return UsageError{console::quoted(argument) + " is neither an option nor NAME=VALUE"};
    return read_assignment(argument, line);
}

}  // namespace

ParseResult parse_command_line(int argc, char* const argv[]) {
    CommandLine line;
    opterr = 0;  // getopt_long prints nothing itself
    optind = 0;  // a fresh scan (0 also resets GNU getopt's inner state)
    OptionsGiven given{};
    for (;;) {
        // optind is 0 only before the first call, while scanning starts at argument 1. The value
        // is kept to tell later whether getopt moved past the argument in hand.
        const int previous = optind == 0 ? 1 : optind;
        const int code = getopt_long(argc, argv, short_options(), long_options(), nullptr);
        if (code == -1) break;
        // getopt returns code 1 for an argument that is not an option, with its text in optarg, so
        // assignments may stand between options.
        if (code == 1) {
            if (auto error = read_argument(optarg, line)) return failed(error->message);
            continue;
        }
        // A colon means that an option's value is missing, and optopt holds that option's code.
        // --get, --view and --stage add what they accept; whatever is left is answered as the file
        // option.
        if (code == ':') {
            const OptionRow* missing = option_of_code(optopt);
            if (missing != nullptr && missing->id == OptionId::get)
                return failed("option '--get' needs a name; the figures are " + figure_names());
            if (missing != nullptr && missing->id == OptionId::view)
                return failed("option '--view' needs a view; the views are " + view_names());
            if (missing != nullptr && missing->id == OptionId::stage)
                return failed("option '--stage' needs a SPEC such as g=15,nf=1.5,name=LNA; the keys are " +
                              stage_keys());
            return failed("option '" + file_option_as_given(argc, argv) + "' needs a file name");
        }
        const OptionRow* row = option_of_code(code);
        // No row means an unknown option, or a long option given a value it does not take.
        if (row == nullptr) {
            // The argument in hand: past it when getopt moved on, or
            // still in it (an unknown letter inside a group like -xV).
            const std::string_view given_argument = argv[optind > previous ? optind - 1 : optind];
            if (given_argument.starts_with("--")) {
                const std::string name(given_argument.substr(0, given_argument.find('=')));
                // getopt_long sets optopt to the option's code when a value was not wanted, and to
                // 0 when the name is unknown or an ambiguous abbreviation. "--json=x" is therefore
                // reported as "--json" taking no value.
                if (optopt != 0) return failed("option '" + console::printable(name) + "' takes no value");
                return failed("unknown option '" + console::printable(name) + "'");
            }
            return failed("unknown option '-" + console::printable(std::string(1, static_cast<char>(optopt))) + "'");
        }
        // Records only that the option appeared, for option_conflict after the scan; repeating it
        // changes nothing here.
        given[static_cast<std::size_t>(row->id)] = true;
        switch (row->id) {
            case OptionId::help: line.help = true; break;
            case OptionId::version: line.version = true; break;
            case OptionId::file:
                // A repeated file option replaces the earlier name, whereas --get and --stage add
                // to their lists.
                line.file = optarg;
                line.file_named = true;
                if (line.file.empty())
                    return failed("option '" + file_option_as_given(argc, argv) + "' needs a file name, not an empty one");
                break;
            case OptionId::print: line.print = true; break;
            case OptionId::json: line.json = true; break;
            case OptionId::save: line.save = true; break;
            case OptionId::lineup: line.lineup = true; break;
            case OptionId::get:
                if (auto error = read_names(optarg, line.get)) return failed(error->message);
                break;
            case OptionId::no_file: line.no_file = true; break;
            case OptionId::stage:
                if (auto error = read_stage(optarg, line.stages)) return failed(error->message);
                break;
            case OptionId::csv: line.csv = true; break;
            case OptionId::svg: line.svg = true; break;
            case OptionId::view:
                if (auto error = read_view(optarg, line.view)) return failed(error->message);
                break;
            case OptionId::none: break;
        }
    }
    // After "--".
    for (int i = optind; i < argc; ++i) {
        if (auto error = read_argument(argv[i], line)) return failed(error->message);
    }
    // Returning before the combination checks lets --help work beside options that conflict. An
    // error met during the scan still wins, even when --help came first.
    if (line.help || line.version) return {line, {}};
    // An assignment is a report's, and says so before any option does.
    if (!line.print) {
        // Panel inputs are looked at before chain settings, so with both present the message
        // quotes the first panel input, whatever the order given.
        if (!line.assignments.empty())
            return failed(console::quoted(line.assignments.front().argument) + " needs --print");
        if (!line.settings.empty()) return failed(console::quoted(line.settings.front().argument) + " needs --print");
    }
    if (std::optional<std::string> conflict = option_conflict(given)) return failed(std::move(*conflict));
    return {line, {}};
}

const char* usage_text() {
    // Static, so the text is put together on the first call only and the returned pointer stays
    // valid after the function returns.
    static const std::string text =
        "Usage: noimd [-f FILE] [--print [--json | --lineup] [--save] [NAME=VALUE ...]]\n"
        "       noimd [-f FILE] --print --get NAME[,NAME...] [--save] [NAME=VALUE ...]\n"
        "       noimd -n --print [--json | --lineup | --get NAME[,NAME...]] [NAME=VALUE ...]\n"
        "       noimd --print --lineup [--json|--csv|--svg] [--stage SPEC ...] [NAME=VALUE ...]\n"
        "       noimd --print --lineup --view VIEW [--stage SPEC ...] [NAME=VALUE ...]\n"
        "Receiver front-end calculator: two-tone IMD, noise floor and Y-factor noise\n"
        "figure on one full screen, and a receiver lineup page. With --print, the same\n"
        "screens (or JSON) for scripts and notes.\n"
        "\n" +
        option_help_lines() +
        "\n"
        "NAME=VALUE sets one input as if VALUE were typed into its panel (IM=12 stores\n"
        "-12, NF sets T and T sets NF). The inputs: G Pi IM Pix B NF T ENR Pon Poff NF2\n"
        "G1 (any case), and the lineup's chain settings Pin (dBm, each of two tones),\n"
        "SNR (dB), Tphys (K, above 0) and Tsrc (K, 0 or above). VALUE takes every form\n"
        "the number entry takes: -60, 1e3, &HFF. IMsum=coherent|power: how the stages'\n"
        "IM products add.\n"
        "\n"
        "Exit status: 0 done, 1 could not run or save, 2 usage error,\n"
        "3 a calculation failed in --print.\n"
        "\n"
        "Full documentation: man noimd\n";
    return text.c_str();
}

}  // namespace noimd
