#include "cli/command_run.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "console/glyphs.h"
#include "console/path_name.h"
#include "console/printable.h"
#include "failure/run_failure.h"
#include "failure/temp_file_cleanup.h"
#include "cli/command_line.h"
#include "cli/csv_report.h"
#include "cli/figures.h"
#include "cli/get_report.h"
#include "cli/json_report.h"
#include "store/kept_file.h"
#include "store/lineup_file.h"
#include "store/save_session.h"
#include "cli/print_run.h"
#include "store/saved_values_file.h"
#include "cli/screen_report.h"
#include "cli/svg_report.h"
#include "lineup/lineup_file_form.h"

#ifndef NOIMD_VERSION
#error "NOIMD_VERSION comes from the project version in CMakeLists.txt"
#endif

namespace noimd {

namespace {

void error_line(const std::string& text) { std::fprintf(stderr, "noimd: %s\n", text.c_str()); }

// Standard output in full, or false (a closed or full output must not pass
// for success). A reader that left ends the program as it ends any filter:
// by SIGPIPE, or where that was inherited as ignored, quietly with EPIPE;
// any other failure says why.
bool write_out(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return true;
    if (errno != EPIPE) error_line(std::string("standard output: ") + std::strerror(errno));
    return false;
}

// A named file that exists must be one (or a link to one); one that does
// not exist yet is made at the first save. The path is walked as the read
// walks it: a link the read would not follow is left for the read to name.
bool refuse_named_file(const std::string& path) {
    if (!reaches_other_than_a_file(path)) return false;
    error_line(console::printable(path) + ": not a regular file");
    std::fprintf(stderr, "%s\n", usage_hint);
    return true;
}

// The lineup is kept beside the values file, in a name of its own: a named
// file that leaves no such name (x.lineup, dir/) is refused, since its
// lineup would overwrite the values or go nowhere.
bool refuse_lineup_name(const std::string& path) {
    if (lineup::lineup_path_for(path)) return false;
    const std::string name(console::file_name_of(path));
    if (name.empty() || name == "." || name == "..") {
        error_line(console::printable(path) + ": names no file, so the lineup has no file beside it");
    } else {
        error_line(console::printable(path) + ": the lineup file beside it would be " + console::printable(name) +
                   " itself; give the values file another extension");
    }
    std::fprintf(stderr, "%s\n", usage_hint);
    return true;
}

bool names_lineup(const CommandLine& line) {
    for (const GetName& name : line.get) {
        if (name.lineup_figure != nullptr) return true;
    }
    return false;
}

// The lineup of a report: the stages of --stage, or else the file beside the
// values file (with the notice of a file that could not be read or had lines
// skipped: a notice only, the figures are those of the stages that were
// read); then the chain settings of NAME=VALUE. The state keeps what the file
// holds, so that --save writes the lineup by the rule F7 follows: only when
// the command line changed it.
struct ReportedLineup {
    lineup::LineupState state;
    // Something to report: a file that exists and could be read in part at
    // least, or a lineup given on the command line.
    bool shown = false;
};

ReportedLineup report_lineup(const CommandLine& line) {
    ReportedLineup lineup;
    lineup::LineupState& state = lineup.state;
    const bool given = !line.stages.empty();
    const std::optional<std::string> path = lineup::lineup_path_for(line.file);
    if (!line.no_file && path && (!given || line.save)) load_lineup(state, *path);
    if (given) {
        // The stages given are saved only if the file they would replace
        // was read: say why it was not.
        if (state.file_unread()) error_line(state.file_notice);
        state.stages = line.stages;
        state.settings = {};
        state.file_notice.clear();
    } else {
        if (!state.file_notice.empty()) error_line(state.file_notice);
        lineup.shown = state.file_exists && (!state.stages.empty() || state.file_notice.empty());
        // The page shows the notice in its own characters.
        state.file_notice = console::screen_codes_of(state.file_notice);
    }
    for (const SettingAssignment& setting : line.settings) setting.apply(state.settings);
    lineup.shown = lineup.shown || given || !line.settings.empty();
    return lineup;
}

// Where the zeros that stand in for values the file did not hold come from.
std::string stand_in_origin(const CommandLine& line, int fields_read) {
    if (line.no_file) return "--no-file starts from zeros";
    struct stat status {};
    if (fields_read == 0 && ::stat(line.file.c_str(), &status) != 0 && errno == ENOENT) return "no values file";
    return "not in the values file";
}

int print_report(const CommandLine& line) {
    // A fatal signal during the save leaves no temporary file, and a size
    // limit fails the save instead of killing the process.
    if (line.save) failure::install_fatal_signal_cleanup();
    SavedValues values;
    // --no-file: all seventeen values 0.0, no file read.
    int fields_read = 0;
    const std::string notice = line.no_file ? std::string() : load_values(values, line.file, &fields_read);
    if (!notice.empty()) {
        error_line(notice);
        if (line.save) {
            error_line("nothing saved, so as not to replace what could not be read");
            return status_cannot_run;
        }
    }
    const PrintRun run = run_print(values, line.assignments, fields_read, stand_in_origin(line, fields_read));
    // The JSON holds the lineup when there is one; --lineup prints its page.
    const bool changes_lineup = !line.stages.empty() || !line.settings.empty();
    std::optional<ReportedLineup> lineup;
    std::optional<LineupRun> lineup_figures;
    if (line.lineup || line.json || names_lineup(line) || (line.save && changes_lineup)) {
        lineup = report_lineup(line);
        lineup_figures = run_lineup(lineup->state, run.values.B, line.view);
    }
    const LineupRun* lineup_run = lineup && (line.lineup || lineup->shown) ? &*lineup_figures : nullptr;

    std::string output;
    std::vector<std::string> reasons;
    bool failed = false;
    if (!line.get.empty()) {
        const std::optional<std::string> path = lineup::lineup_path_for(line.file);
        const std::string no_lineup = line.no_file ? "--no-file reads no lineup file"
                                                   : "no lineup file " + path.value_or(std::string());
        GetReport report = get_report(line.get, run, lineup_run, no_lineup);
        output = std::move(report.output);
        reasons = std::move(report.reasons);
        failed = !report.complete;
    } else {
        if (line.lineup && line.json) {
            output = json_lineup_report(*lineup_run);
        } else if (line.csv) {
            output = csv_lineup_report(*lineup_run);
        } else if (line.svg) {
            output = svg_lineup_report(*lineup_run, run.values.B);
        } else if (line.json) {
            output = json_report(run, lineup_run);
        } else {
            const bool utf8 = console::set_up_locale();
            const console::TextScreen& shown = line.lineup ? lineup_run->page : run.screen;
            output = screen_text(shown, utf8 ? console::GlyphTable::utf8() : console::GlyphTable::current_locale());
        }
        // The lineup page answers for the lineup alone: the panels' failures
        // are not its own.
        if (!line.lineup) {
            for (const CalculationFailure& failure : run.failures)
                reasons.push_back(std::string(calculation_name(failure.calculation)) + ": " + failure.reason);
        }
        if (lineup_run && !lineup_run->figures.failure.empty())
            reasons.push_back("lineup: " + lineup_run->figures.failure);
        failed = !reasons.empty();
    }
    // A lineup file that was not read is never replaced, by --stage no more
    // than by a chain setting: nothing is saved, and nothing printed, as for
    // a values file that could not be read.
    const std::optional<std::string> lineup_file = lineup::lineup_path_for(line.file);
    if (line.save && lineup && lineup_file && lineup->state.file_unread() && lineup->state.needs_saving()) {
        error_line("nothing saved, so as not to replace " + console::printable(*lineup_file) +
                   ", which could not be read; remove or move it to start anew");
        return status_cannot_run;
    }
    // The save comes first, so that a reader that leaves early cannot cost
    // it; after a failed one the report still goes out.
    // The lineup after the values file, as at F7; only what --stage or a
    // chain setting changed.
    bool saved = true;
    if (line.save) {
        if (const std::optional<SaveFailure> refused =
                save_values_then_lineup(run.values, line.file, lineup ? &lineup->state : nullptr)) {
            error_line("cannot save " + console::printable(refused->path) + ": " + refused->reason);
            saved = false;
        }
    }
    if (!write_out(output)) return status_cannot_run;
    for (const std::string& reason : reasons) std::fprintf(stderr, "%s\n", reason.c_str());
    if (!saved) return status_cannot_run;
    return failed ? status_calculation_failed : status_done;
}

}  // namespace

CommandOutcome run_command_line(int argc, char* argv[]) {
    const ParseResult parsed = parse_command_line(argc, argv);
    if (!parsed.line) {
        error_line(parsed.error.message);
        std::fprintf(stderr, "%s\n", usage_hint);
        return {status_usage, std::nullopt};
    }
    const CommandLine& line = *parsed.line;
    if (line.help) return {write_out(usage_text()) ? status_done : status_cannot_run, std::nullopt};
    if (line.version) return {write_out("noimd " NOIMD_VERSION "\n") ? status_done : status_cannot_run, std::nullopt};
    if (line.file_named && (refuse_named_file(line.file) || refuse_lineup_name(line.file))) {
        return {status_usage, std::nullopt};
    }
    if (line.print) return {print_report(line), std::nullopt};
    return {status_done, line.file};
}

}  // namespace noimd
