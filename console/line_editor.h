#pragma once
// The one-line editor of number entry: overwrite and insert modes, PC editing
// keys, a 255-character limit, run-on past column 80.
#include <string>

#include "console/console.h"

namespace noimd::console {

inline constexpr std::size_t line_limit = 255;

// Edits a line from the current cursor and returns it on Enter, the cursor
// after its last character. Ctrl+C: shows "*Break*" and throws ProgramBreak.
// Exhausted input raises RunFailure.
std::string edit_line(Console& console);
// The same with a shorter limit: a character past `limit` is refused with a
// beep as one past 255 is.
std::string edit_line(Console& console, std::size_t limit);

}  // namespace noimd::console
