#pragma once
// The main screen as plain text: 30 lines of up to 80 characters, trailing
// blanks trimmed, each glyph as the table gives it, no escape sequences.
#include <string>

#include "console/glyphs.h"
#include "console/text_screen.h"

namespace noimd {

std::string screen_text(const console::TextScreen& screen, const console::GlyphTable& glyphs);

}  // namespace noimd
