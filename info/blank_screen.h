#pragma once
// Ctrl+U: the whole screen black until the next key goes down.
#include "console/console.h"

namespace noimd::info {

// The waking key, if it makes a key press, stays queued for the caller.
void blank_screen(console::Console& console);

}  // namespace noimd::info
