#pragma once
// The fewest bytes a 256-colour terminal needs to turn one screen into
// another: for each run of changed cells the shortest cursor motion that
// reaches it, the cells' UTF-8 bytes (a blank run to the end of a row in one
// colour is one erase; the terminal has bce), and an SGR where the colour
// changes between runs; the cursor's showing, shape and hiding apart
// (cursor_bytes).
#include <cstddef>

#include "console/console.h"

namespace bench {

// `cursor` is where the terminal cursor stands before the update: the line
// editor's mark when one was shown, otherwise unknown.
std::size_t lower_bound_bytes(const noimd::console::TextScreen& before, const noimd::console::TextScreen& after,
                              const noimd::console::CursorMark& cursor);
// The cursor's part of an update: showing it (DECTCEM) with its shape where
// that is not the one it last had (`shape_known`/`last_insert`, kept from
// update to update), or hiding it.
std::size_t cursor_bytes(const noimd::console::CursorMark& before, const noimd::console::CursorMark& after,
                         bool& shape_known, bool& last_insert);
// From a terminal in an unknown state: enter the alternate screen, hide the
// cursor, clear in the background colour, then draw what is not blank.
std::size_t first_frame_lower_bound(const noimd::console::TextScreen& after);

}  // namespace bench
