/*
 * Follows a stream of bytes and keeps the screen it would leave: glyphs and colours by cell, the
 * cursor and some counters. A byte goes through step(), which offers it first to an escape being
 * collected, then to a half-finished glyph, and only then takes it as a control byte or a new
 * glyph. A complete CSI sequence goes to control_sequence(), which moves the cursor, erases or
 * hands colours to select_graphic_rendition(). print() and erase() change the cells and mark them
 * as written. Rows and columns count from 1.
 */
#include "testsupport/model_terminal.h"

#include <algorithm>

namespace noimd::testsupport {

// written_ takes its size from cells_, so cells_ must stay declared before it in the class:
// members are initialised in the order of declaration.
ModelTerminal::ModelTerminal(int rows, int columns, bool bce)
    : rows_(rows), columns_(columns), bce_(bce), cells_(static_cast<std::size_t>(rows * columns)),
      written_(cells_.size(), false) {}

// The written marks start afresh with each call, but a half-collected escape or glyph is kept, so
// the next call can complete it.
void ModelTerminal::feed(std::string_view bytes) {
    written_.assign(cells_.size(), false);
    for (const char c : bytes) step(static_cast<unsigned char>(c));
}

std::string ModelTerminal::row_text(int row) const {
    std::string text;
    for (int column = 1; column <= columns_; ++column) text += cell(row, column).glyph;
    return text;
}

void ModelTerminal::step(unsigned char b) {
    if (escape_ != Escape::none) return escape_byte(b);
    if (glyph_left_ > 0) {
        glyph_ += static_cast<char>(b);
        if (--glyph_left_ == 0) print(glyph_);
        return;
    }
    if (b == 0x1b) {
        escape_ = Escape::started;
        sequence_.clear();
    } else if (b == '\r') {
        // A carriage return after a glyph in the last column stays on that row, because the wrap
        // was still only pending.
        column_ = 1, pending_wrap_ = false;
    } else if (b == '\b') {
        column_ = std::max(1, column_ - 1), pending_wrap_ = false;
    } else if (b == 0x07) {
        ++bells;
    } else if (b < 0x20 || b == 0x7f) {
        ++raw_controls;
    } else if (b < 0x80) {
        print(std::string(1, static_cast<char>(b)));
    } else {
        glyph_.assign(1, static_cast<char>(b));
        // The lead byte tells how many bytes follow: 0xC3 waits for one more, 0xE2 for two, 0xF0
        // for three.
        glyph_left_ = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    }
}

// ESC [ parameters intermediates final; ESC ] ... BEL or ST (ignored); ESC
// with any other byte (not followed, counted).
void ModelTerminal::escape_byte(unsigned char b) {
    switch (escape_) {
    case Escape::started:
        if (b == '[') {
            escape_ = Escape::csi;
        } else if (b == ']') {
            escape_ = Escape::osc;
        } else {
            escape_ = Escape::none;
            ++unknown_sequences;
        }
        return;
    case Escape::osc:
        // ST is the two bytes ESC and backslash. The ESC has already been collected like any other
        // byte, so the backslash looks back for it.
        if (b == 0x07 || (b == '\\' && !sequence_.empty() && sequence_.back() == '\x1b')) {
            escape_ = Escape::none;
            ++unknown_sequences;
        } else {
            sequence_ += static_cast<char>(b);
        }
        return;
    case Escape::csi:
        if (b >= 0x40 && b <= 0x7e) {
            escape_ = Escape::none;
            control_sequence(static_cast<char>(b));
        } else if (b >= 0x20 && b <= 0x3f) {
            sequence_ += static_cast<char>(b);
        } else {
            escape_ = Escape::none;  // a control byte breaks the sequence off
            ++unknown_sequences;
        }
        return;
    case Escape::none: return;
    }
}

void ModelTerminal::control_sequence(char final) {
    std::string marker, parameters, intermediates;
    std::size_t i = 0;
    if (i < sequence_.size() && sequence_[i] >= '<' && sequence_[i] <= '?') marker = sequence_[i++];
    while (i < sequence_.size() && ((sequence_[i] >= '0' && sequence_[i] <= '9') || sequence_[i] == ';'))
        parameters += sequence_[i++];
    while (i < sequence_.size() && sequence_[i] >= 0x20 && sequence_[i] <= 0x2f) intermediates += sequence_[i++];
    // A colour change between the last column and the next glyph keeps the wrap pending; a
    // sequence with any other final byte cancels it, even one that is then counted as unknown.
    pending_wrap_ = pending_wrap_ && final == 'm';
    if (i != sequence_.size()) {
        ++unknown_sequences;
        return;
    }
    std::vector<int> p;
    std::string number;
    // The added semicolon closes the last number. "38;5;12" gives 38, 5, 12, and an empty string
    // gives a single 0, so ESC [ m resets the colours just as ESC [ 0 m does.
    for (const char ch : parameters + ";") {
        if (ch == ';') p.push_back(number.empty() ? 0 : std::stoi(number)), number.clear();
        else number += ch;
    }
    // A missing parameter and a zero both take the fallback: ESC [ H and ESC [ 0 ; 0 H go to row
    // 1, column 1.
    auto arg = [&](std::size_t k, int fallback) { return k < p.size() && p[k] != 0 ? p[k] : fallback; };
    if (marker == "?") {
        if (parameters == "25" && final == 'h') cursor_visible = true;
        else if (parameters == "25" && final == 'l') cursor_visible = false;
        else if (final == 'c') cursor_shape = "linux " + parameters;
        else ++unknown_sequences;
    } else if (!marker.empty()) {
        ++unknown_sequences;
    } else if (intermediates == " " && final == 'q') {
        cursor_shape = "decscusr " + parameters;
    } else if (!intermediates.empty()) {
        ++unknown_sequences;
    } else if (final == 'H') {
        row_ = std::min(arg(0, 1), rows_), column_ = std::min(arg(1, 1), columns_);
    } else if (final == 'G') {
        column_ = std::min(arg(0, 1), columns_);
    } else if (final == 'C') {
        column_ = std::min(column_ + arg(0, 1), columns_);
    } else if (final == 'K' && arg(0, 0) == 0) {
        erase(row_, column_, columns_);
    } else if (final == 'J' && arg(0, 0) == 2) {
        for (int r = 1; r <= rows_; ++r) erase(r, 1, columns_);
    } else if (final == 'm') {
        select_graphic_rendition(p);
    } else {
        ++unknown_sequences;
    }
}

void ModelTerminal::select_graphic_rendition(const std::vector<int>& p) {
    for (std::size_t k = 0; k < p.size(); ++k) {
        const int v = p[k];
        // Moves k past the numbers it uses, and the loop's own step passes the last of them. In
        // "38;5;12;44" k goes from 0 to 2, so the next number read is 44, a background.
        auto extended = [&](std::string& target, const char* prefix) {
            if (k + 2 < p.size() && p[k + 1] == 5) {
                target = std::string(prefix) + ";5;" + std::to_string(p[k + 2]), k += 2;
            } else if (k + 4 < p.size() && p[k + 1] == 2) {
                target = std::string(prefix) + ";2;" + std::to_string(p[k + 2]) + ';' + std::to_string(p[k + 3]) +
                         ';' + std::to_string(p[k + 4]);
                k += 4;
            } else {
                ++unknown_sequences;
            }
        };
        if (v == 0) fg_ = bg_ = "default";
        else if (v == 39) fg_ = "default";
        else if (v == 49) bg_ = "default";
        else if (v == 38) extended(fg_, "38");
        else if (v == 48) extended(bg_, "48");
        else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) fg_ = std::to_string(v);
        else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) bg_ = std::to_string(v);
        else ++unknown_sequences;
    }
}

void ModelTerminal::print(const std::string& glyph) {
    if (pending_wrap_) {
        pending_wrap_ = false;
        column_ = 1;
        // The grid is not moved up: the scroll is counted, and the glyph overwrites column 1 of
        // the bottom row.
        if (row_ == rows_) ++scrolls;
        else ++row_;
    }
    cells_[index(row_, column_)] = {glyph, fg_, bg_};
    written_[index(row_, column_)] = true;
    // The cursor stays on the last column, so filling the bottom right cell does not scroll by
    // itself.
    if (column_ == columns_) pending_wrap_ = true;
    else ++column_;
}

// Clears from `from` to `to`, both included, and leaves the cursor alone. With bce the cells take
// the current background, but the foreground goes back to the default.
void ModelTerminal::erase(int row, int from, int to) {
    for (int c = from; c <= to; ++c) {
        cells_[index(row, c)] = {" ", "default", bce_ ? bg_ : "default"};
        written_[index(row, c)] = true;
    }
}

}  // namespace noimd::testsupport
