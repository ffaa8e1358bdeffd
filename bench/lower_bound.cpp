/*
 * Prices a screen update in bytes without producing any output. Cells are first reduced to what a
 * 256-colour terminal would show; draw_cost then walks the 80 x 30 grid row by row, carrying
 * cursor position and colours from run to run and adding the cheapest move, colour change and text
 * or erase. lower_bound_bytes takes the cheaper of patching the old screen and clearing first.
 * cursor_bytes stands apart and keeps its state in the caller's variables.
 */
#include "lower_bound.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "console/cp437.h"

namespace bench {
namespace {

using noimd::console::Rgb6;
using noimd::console::TextScreen;

// Right for 0 to 999 only, which covers colour indexes and screen positions.
int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// Nearest xterm 256-colour index outside 0-15 (cube and grey ramp).
int colour256(Rgb6 c) {
    // Scales 0-63 to 0-255 with rounding: 21 becomes 5386 / 63 = 85.
    auto to8 = [](int level) { return (level * 255 + 31) / 63; };
    int r = to8(c.red), g = to8(c.green), b = to8(c.blue);
    static const int levels[6] = {0, 95, 135, 175, 215, 255};
    auto nearest = [&](int v) {
        int best = 0;
        for (int i = 1; i < 6; ++i) if (std::abs(levels[i] - v) < std::abs(levels[best] - v)) best = i;
        return best;
    };
    int ri = nearest(r), gi = nearest(g), bi = nearest(b);
    auto dist = [&](int x, int y, int z) { return (x - r) * (x - r) + (y - g) * (y - g) + (z - b) * (z - b); };
    int cube = 16 + 36 * ri + 6 * gi + bi;
    int cube_d = dist(levels[ri], levels[gi], levels[bi]);
    // Ramp entry i is 8 + 10 * i, so taking off 3 rather than 8 rounds to the nearest. For 85, 85,
    // 85 this gives entry 8, grey 88, at distance 27 against 300 for the cube's 95, hence index
    // 240; a tie goes to the cube.
    int grey_i = std::clamp(((r + g + b) / 3 - 3) / 10, 0, 23);
    int grey = 8 + 10 * grey_i;
    return dist(grey, grey, grey) < cube_d ? 232 + grey_i : cube;
}

int glyph_bytes(std::uint8_t code) {
    char32_t u = noimd::console::cp437_to_unicode(code);
    return u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
}

struct Shown {
    int code;
    int fg;  // -1 for a blank, whose foreground does not show
    int bg;
};

// Codes 0 and ' ' become the same blank, and colours are compared after reduction, so palettes
// that reduce to the same index count as unchanged.
Shown shown(const TextScreen& s, int row, int column) {
    const auto& cell = s.cell(row, column);
    int bg = colour256(s.palette(0));
    if (cell.code == ' ' || cell.code == 0) return {' ', -1, bg};
    return {cell.code, colour256(s.palette(cell.attribute)), bg};
}

// Each colour is 38;5;n or 48;5;n, with a semicolon between when both are sent. To foreground 250
// and background 17, both new: 3 + 8 + 8 = 19 bytes.
int sgr_cost(int fg_from, int bg_from, int fg_to, int bg_to) {
    bool fg_change = fg_to >= 0 && fg_to != fg_from;
    bool bg_change = bg_to != bg_from;
    if (!fg_change && !bg_change) return 0;
    int cost = 3;  // ESC [ ... m
    if (fg_change) cost += 5 + digits(fg_to);
    if (bg_change) cost += 5 + digits(bg_to) + (fg_change ? 1 : 0);
    return cost;
}

// Backspaces win only over short distances: from column 12 to 9, three of them beat the four bytes
// of CHA.
int move_cost(int row, int column, int to_row, int to_column) {
    if (row == to_row && column == to_column) return 0;
    int best = 4 + digits(to_row) + digits(to_column);  // CUP
    if (to_row == 1 && to_column == 1) best = std::min(best, 3);
    if (row == to_row) {
        best = std::min(best, 3 + digits(to_column));                     // CHA
        if (to_column > column) best = std::min(best, 3 + digits(to_column - column));  // CUF
        if (to_column < column) best = std::min(best, column - to_column);  // BS
        if (to_column == 1) best = std::min(best, 1);                       // CR
    } else if (to_row == row + 1 && to_column == 1) {
        best = std::min(best, 2);  // CR LF
    }
    return best;
}

std::size_t draw_cost(const TextScreen& before, const TextScreen& after, bool from_blank,
                      const noimd::console::CursorMark& cursor = {}) {
    std::size_t total = 0;
    int row_at = -1, column_at = -1;
    int fg = -2, bg = -2;
    bool first = true;
    bool cursor_known = cursor.shown;
    if (cursor_known) {
        row_at = cursor.position.row;
        column_at = cursor.position.column;
    }
    for (int row = 1; row <= 30; ++row) {
        int column = 1;
        while (column <= 80) {
            Shown want = shown(after, row, column);
            Shown have = from_blank ? Shown{' ', -1, want.bg} : shown(before, row, column);
            auto same = [](Shown a, Shown b) { return a.code == b.code && a.fg == b.fg && a.bg == b.bg; };
            if (same(want, have)) { ++column; continue; }
            // A blank run to the end of the row in one background: one EL.
            int end = column;
            bool all_blank_to_end = true;
            for (int c = column; c <= 80; ++c) {
                Shown w = shown(after, row, c);
                if (w.code != ' ' || w.bg != want.bg) { all_blank_to_end = false; break; }
            }
            if (!first || cursor_known) {
                std::size_t move = static_cast<std::size_t>(move_cost(row_at, column_at, row, column));
                if (row == row_at && column > column_at && column_at >= 1) {
                    // Re-sending the unchanged cells in between may be cheaper than a move.
                    std::size_t gap = 0;
                    // Glyph bytes only, no colour change: two ASCII cells cost 2 against 4 for
                    // CUF.
                    for (int c = column_at; c < column; ++c)
                        gap += static_cast<std::size_t>(glyph_bytes(after.cell(row, c).code));
                    move = std::min(move, gap);
                }
                total += move;
            }
            if (first && !cursor_known) total += static_cast<std::size_t>(4 + digits(row) + digits(column));
            cursor_known = false;
            // EL takes three bytes, so it pays from four blanks on: used from column 77, not from
            // 78. It leaves the cursor in place, hence column_at = column below.
            if (all_blank_to_end && 80 - column + 1 > 3) {
                total += first ? 0 : static_cast<std::size_t>(sgr_cost(fg, bg, fg, want.bg));
                bg = want.bg;
                total += 3;
                first = false;
                row_at = row;
                column_at = column;
                break;
            }
            // Otherwise the run of changed cells, cell by cell; a stretch of
            // blanks inside it may be one erase (ECH) and a move past it.
            int blanks = 0;
            // Twelve blanks inside a run cost min(12, 5 + 5) = 10; at the end of a run no move
            // follows, so six cost 4.
            auto close_blanks = [&](bool run_goes_on) {
                if (blanks == 0) return;
                int erase = 3 + digits(blanks) + (run_goes_on ? 3 + digits(blanks) : 0);
                total += static_cast<std::size_t>(std::min(blanks, erase));
                blanks = 0;
            };
            for (end = column; end <= 80; ++end) {
                Shown w = shown(after, row, end);
                Shown h = from_blank ? Shown{' ', -1, w.bg} : shown(before, row, end);
                if (same(w, h)) break;
                // The colours in force before the update are not known here, so the first cell
                // adds no SGR and the total stays a lower bound.
                if (!first) total += static_cast<std::size_t>(sgr_cost(fg, bg, w.fg, w.bg));
                // A blank keeps the foreground in force, so two words of one colour with a space
                // between pay for it once.
                if (w.fg >= 0) fg = w.fg;
                bg = w.bg;
                first = false;
                if (w.code == ' ') {
                    ++blanks;
                } else {
                    close_blanks(true);
                    total += static_cast<std::size_t>(glyph_bytes(static_cast<std::uint8_t>(w.code)));
                }
            }
            close_blanks(false);
            row_at = row;
            column_at = end;
            column = end;
        }
    }
    return total;
}

}  // namespace

std::size_t lower_bound_bytes(const TextScreen& before, const TextScreen& after,
                              const noimd::console::CursorMark& cursor) {
    std::size_t incremental = draw_cost(before, after, false, cursor);
    // Or clear everything in the new background and draw what is not blank.
    const int bg = colour256(after.palette(0));
    // Four bytes for CSI 2 J. The old background -2 matches no index, so its SGR is always
    // charged: 10 bytes for index 16. With from_blank set, draw_cost does not look at its first
    // screen.
    std::size_t cleared = static_cast<std::size_t>(sgr_cost(-1, -2, -1, bg)) + 4 + draw_cost(after, after, true);
    return std::min(incremental, cleared);
}

// Call it for each pair of frames in order, even those left out of a total, or the remembered
// shape goes stale. First showing costs 6 + 5 = 11 bytes, hiding 6, showing again in the same
// shape 6; a mark that only moves costs 0.
std::size_t cursor_bytes(const noimd::console::CursorMark& before, const noimd::console::CursorMark& after,
                         bool& shape_known, bool& last_insert) {
    if (before.shown == after.shown && (!after.shown || after.insert == last_insert)) return 0;
    if (!after.shown) return 6;  // CSI ? 25 l
    std::size_t bytes = before.shown ? 0 : 6;  // CSI ? 25 h
    if (!shape_known || after.insert != last_insert) bytes += 5;  // CSI n SP q
    shape_known = true;
    last_insert = after.insert;
    return bytes;
}

// With background index 16 the fixed part is 8 + 6 + 10 + 4 = 28 bytes before any cell is drawn.
std::size_t first_frame_lower_bound(const TextScreen& after) {
    const int bg = colour256(after.palette(0));
    return 8 + 6 + static_cast<std::size_t>(sgr_cost(-1, -2, -1, bg)) + 4 + draw_cost(after, after, true);
}

}  // namespace bench
