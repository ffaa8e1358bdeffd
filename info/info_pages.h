#pragma once
// The six information pages (F1): PgDn or space turns them, Esc or F7 leaves.
#include "console/console.h"

namespace noimd::info {

// Returns when the user leaves the pages; the screen is left cleared.
void show_info_pages(console::Console& console);

}  // namespace noimd::info
