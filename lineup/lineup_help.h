#pragma once
// The lineup page's own help (F1 there), two pages: its keys, its formulas in
// the notation of the information pages and the file it keeps; PgDn, then the
// ADC's, the source's and the SNR's formulas and the "t" key (PgUp back).
// Esc, F7 or space goes back to the page.
#include <span>
#include <string_view>

#include "console/console.h"

namespace noimd::lineup {

// The lines in order; the first belongs on row 2, and none is longer than
// 79 characters nor goes below row 27. The key rows come from the page's key
// table, the number of stages from its limit.
std::span<const std::string_view> lineup_help_lines();
// The second page's lines, by the same rules.
std::span<const std::string_view> lineup_help_more_lines();

// Returns when the user leaves the help; the screen is left cleared.
void show_lineup_help(console::Console& console);

}  // namespace noimd::lineup
