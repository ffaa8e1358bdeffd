/*
 * Writes the screen's cells out row by row, each row ended by a newline.
 */
#include "cli/screen_report.h"

namespace noimd {

std::string screen_text(const console::TextScreen& screen, const console::GlyphTable& glyphs) {
    std::string text;
    for (int row = 1; row <= console::screen_rows; ++row) {
        // Cells count from 1, so a wholly blank row ends at 0 and leaves an empty line.
        int last = console::screen_columns;
        while (last > 0 && console::GlyphTable::is_blank(screen.cell(row, last).code)) --last;
        for (int column = 1; column <= last; ++column) text += glyphs.bytes(screen.cell(row, column).code);
        text += '\n';
    }
    return text;
}

}  // namespace noimd
