#pragma once
// What a main screen shows, read from its marks, for tests that watch the
// whole program: on the scripted backend's TextScreen or on a model of a
// real terminal.
#include <cstddef>
#include <string>

#include "console/text_screen.h"
#include "testsupport/model_terminal.h"

namespace noimd::testsupport {

// "Blanked" (every cell blank on black), "Cleared" (every cell blank on
// another background), "Menu" (the underline of row 2, nothing on row 5),
// "Panel1", "Panel2", "Panel3" (row 2 empty, the dashes of that panel's
// heading on row 5), or "unrecognised marks:" followed by rows 2 and 5.
std::string screen_state(const console::TextScreen& screen);
std::string screen_state(const ModelTerminal& screen);

// Whether a screen_state() names one of the states above.
bool recognised(const std::string& state);

// `length` characters of row `row` from column `column` on (both from 1).
std::string text_at(const console::TextScreen& screen, int row, int column, std::size_t length);

}  // namespace noimd::testsupport
