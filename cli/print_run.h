#pragma once
// The run behind --print: assignments applied as if typed, then panels 1, 2
// and 3 recomputed in turn on a screen of its own, each calculation on its
// own (a failure leaves only its own block empty).
#include <string>
#include <vector>

#include "calc/panels.h"
#include "calc/saved_values.h"
#include "console/text_screen.h"
#include "cli/command_line.h"
#include "lineup/lineup_page.h"

namespace noimd {

// The panels' calculations, in the order of the panel table.
enum class Calculation { imd, noise, yratio };

// "IMD", "noise floor", "NF measurement": the panel table's report names.
const char* calculation_name(Calculation calculation);

struct CalculationFailure {
    Calculation calculation;
    std::string reason;  // plain words, ASCII
};

struct PrintRun {
    SavedValues values;
    calc::DerivedResults derived;
    console::TextScreen screen;
    std::vector<CalculationFailure> failures;  // in panel order, one each at most
    // Where the stand-in zeros came from, for the reason of an empty DR:
    // "no values file", "--no-file starts from zeros".
    std::string stand_in_origin;

    bool failed(Calculation calculation) const;
};

// Starts from `values` (as loaded, `fields_read` of them from the file, the
// rest stand-ins from `stand_in_origin`, which decides which of IP3i and Pn
// are known) and returns the finished run.
PrintRun run_print(const SavedValues& values, const std::vector<Assignment>& assignments, int fields_read,
                   const std::string& stand_in_origin = "not in the values file");

// The lineup beside a print run: its stages as loaded, the figures the page
// shows for them with the run's bandwidth B, and the page itself as it
// stands after loading (no field chosen; the file's notice, or else the
// first failed total, on the status row).
struct LineupRun {
    std::vector<lineup::Stage> stages;
    lineup::ChainSettings settings;
    lineup::Figures figures;
    console::TextScreen page;
};

LineupRun run_lineup(const lineup::LineupState& loaded, float B, lineup::View view = lineup::View::Cascade);

}  // namespace noimd
