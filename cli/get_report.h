#pragma once
// The --get form of a print run: the named figures, one a line, each as the
// JSON writes its number, with no name and no unit; a figure without a value
// leaves its line empty. The reasons say why, once each, in the words the
// printed report uses ("noise floor: B must be above 0 kHz").
#include <span>
#include <string>
#include <vector>

#include "cli/figures.h"
#include "cli/print_run.h"

namespace noimd {

struct GetReport {
    std::string output;
    std::vector<std::string> reasons;
    bool complete = true;  // every figure has a value
};

// `no_lineup` says why `lineup` is null, for a lineup figure named all the same.
GetReport get_report(std::span<const GetName> names, const PrintRun& run, const LineupRun* lineup,
                     const std::string& no_lineup);

}  // namespace noimd
