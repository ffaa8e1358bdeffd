#pragma once
// The --lineup --csv form of a print run: the lineup's stage table as CSV
// (RFC 4180: CR LF line ends, fields quoted where they hold a comma or a
// quote). A header row names each column with its unit ("G_dB",
// "Pout_dBm"); one row per stage follows with its number, name, inputs as in
// use, running totals at its output, the levels there and its shares, then
// one row of the chain's totals and settings, told apart by "chain" in the
// number column. A figure that cannot be computed leaves its field empty;
// numbers are written as the JSON writes them. A name a spreadsheet would
// take for a formula (starting with =, +, - or @) is led by a "'".
#include <string>
#include <string_view>

#include "cli/print_run.h"

namespace noimd {

std::string csv_lineup_report(const LineupRun& lineup);

// One field as the CSV writes it: quoted where it needs to be, and led by
// "'" when a spreadsheet would read it as a formula.
std::string csv_text_field(std::string_view text);

}  // namespace noimd
