#pragma once
// The --json form of a print run: one object with "inputs", "results",
// "units" (of every input and result), the "lineup" when there is one (with
// "units" of its own), and "failed". The members and units are those of the
// figure table. Each number is the shortest decimal that reads back to the
// same single; a failed calculation's results are left out, and so is every
// lineup figure the page leaves empty.
#include <string>

#include "cli/print_run.h"

namespace noimd {

std::string json_report(const PrintRun& run, const LineupRun* lineup = nullptr);

// --lineup --json: the lineup alone, {"lineup": {...}, "failed": {...}} with
// the lineup member as above and under "failed" only the lineup's reason, so
// that a script reads the same paths as in the whole report.
std::string json_lineup_report(const LineupRun& lineup);

// The shortest text that reads back to `value` as a single; null for a
// value JSON has no number for.
std::string json_number(float value);

}  // namespace noimd
