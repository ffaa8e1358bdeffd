#include "info/info_pages.h"

namespace noimd::info {

void show_info_pages(console::Console& console) { console.screen().clear_screen(); }

}  // namespace noimd::info
