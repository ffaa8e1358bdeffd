#include "console/terminal/renderer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <sstream>
#include <type_traits>
#include <utility>

namespace noimd::terminal {
namespace {

using console::screen_columns;
using console::screen_rows;

// Cursor motions are weighed by their lengths and only the cheapest is
// built, straight into the frame: a frame is built on every key.
std::size_t digits(int n) {
    std::size_t count = 1;
    while (n >= 10) n /= 10, ++count;
    return count;
}

void append_number(std::string& out, int n) {
    char text[12];
    std::size_t length = 0;
    do text[length++] = static_cast<char>('0' + n % 10), n /= 10;
    while (n > 0);
    while (length > 0) out += text[--length];
}

// CSI n final, the 1 left out.
std::size_t csi_length(int n) { return n == 1 ? 3 : 3 + digits(n); }

void append_csi(std::string& out, int n, char final) {
    out += "\x1b[";
    if (n != 1) append_number(out, n);
    out += final;
}

std::size_t cup_length(int row, int column) {
    if (row == 1 && column == 1) return 3;
    if (column == 1) return 3 + digits(row);
    return 4 + digits(row) + digits(column);
}

void append_cup(std::string& out, int row, int column) {
    out += "\x1b[";
    if (row == 1 && column == 1) {
        out += 'H';
        return;
    }
    append_number(out, row);
    if (column != 1) {
        out += ';';
        append_number(out, column);
    }
    out += 'H';
}

static_assert(screen_columns % 4 == 0);

// The first and the last column (1..80) where two rows of cells that are
// not the same differ, four cells compared at a time.
int first_difference(const console::Cell* a, const console::Cell* b) {
    std::size_t i = 0;
    for (std::uint64_t x, y; i + 4 <= screen_columns; i += 4) {
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        if (x != y) break;
    }
    while (a[i] == b[i]) ++i;
    return static_cast<int>(i) + 1;
}

int last_difference(const console::Cell* a, const console::Cell* b) {
    std::size_t end = screen_columns;  // the cells from end on are the same
    for (std::uint64_t x, y; end >= 4; end -= 4) {
        std::memcpy(&x, a + end - 4, sizeof x);
        std::memcpy(&y, b + end - 4, sizeof y);
        if (x != y) break;
    }
    while (a[end - 1] == b[end - 1]) --end;
    return static_cast<int>(end);
}

}  // namespace

Renderer::Renderer(const TerminalProfile& profile, GlyphTable glyphs)
    : profile_(profile), glyphs_(std::move(glyphs)) {
    for (std::size_t code = 0; code < glyph_lengths_.size(); ++code) {
        const std::string& bytes = glyphs_.bytes(static_cast<std::uint8_t>(code));
        if (bytes.size() > glyph_room) glyphs_in_table_ = false;
        glyph_lengths_[code] = static_cast<std::uint8_t>(std::min<std::size_t>(bytes.size(), 255));
        std::copy_n(bytes.begin(), std::min(bytes.size(), glyph_room), glyph_text_[code].begin());
        counted_lengths_[code] = GlyphTable::is_blank(static_cast<std::uint8_t>(code)) ? 0 : glyph_lengths_[code];
    }
}

void Renderer::set_terminal_size(int rows, int columns) {
    rows = std::min(rows, largest_size);
    columns = std::min(columns, largest_size);
    if (rows == rows_ && columns == columns_) return;
    rows_ = rows;
    columns_ = columns;
    screen_known_ = false;
    drawn_valid_ = false;
    notice_shown_ = false;
    cursor_known_ = false;
}

void Renderer::terminal_entered() {
    screen_known_ = false;
    drawn_valid_ = false;
    notice_shown_ = false;
    cursor_known_ = false;
    cursor_visible_ = false;
    shape_ = Shape::unknown;
    sgr_fg_ = sgr_bg_ = any_color;
}

std::string Renderer::size_notice(int rows, int columns) {
    return "noimd needs " + std::to_string(screen_columns) + " x " + std::to_string(screen_rows) +
           "; this terminal is " + std::to_string(columns) + " x " + std::to_string(rows);
}

namespace {

// Greedy filling of lines up to `width`; a word longer than a line is cut.
std::vector<std::string> wrap(const std::vector<std::string>& words, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    for (std::string word : words) {
        if (!line.empty() && line.size() + 1 + word.size() <= width) {
            line += ' ';
            line += word;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        while (word.size() > width) {
            lines.push_back(word.substr(0, width));
            word.erase(0, width);
        }
        line = word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

}  // namespace

std::vector<std::string> Renderer::size_notice_lines(int rows, int columns) {
    const std::size_t width = static_cast<std::size_t>(std::max(columns, 1));
    const std::size_t most = static_cast<std::size_t>(std::max(rows, 1));
    const std::string needed = std::to_string(screen_columns) + " x " + std::to_string(screen_rows) + ";";
    const std::string actual = std::to_string(columns) + " x " + std::to_string(rows);
    std::vector<std::string> lines = wrap({"noimd", "needs", needed, "this", "terminal", "is", actual}, width);
    if (lines.size() > most) lines = wrap(split(size_notice(rows, columns)), width);
    if (lines.size() > most) lines.resize(most);
    return lines;
}

std::string Renderer::frame(const console::TextScreen& screen, const console::CursorMark& mark) {
    out_.clear();
    out_.reserve(frame_reserve);
    if (terminal_too_small()) {
        if (!notice_shown_) show_notice();
        return std::move(out_);
    }
    map_palette(screen);
    const ColorKey background = background_;
    if (!screen_known_ || background != screen_background_) {
        repaint_background(background);
        draw_screen(screen, mark);
        return std::move(out_);
    }
    // A change of most of the screen may cost less as a clear and the cells
    // drawn anew: both are built, the shorter is sent. (Only where erasing
    // takes the background colour: elsewhere a clear costs every cell.)
    const Snapshot before = saved();
    draw_screen(screen, mark);
    // The clear costs at least its own four bytes and the glyphs it draws.
    if (!profile_.erase_fills_background || out_.size() <= 4 + drawn_glyph_bytes()) return std::move(out_);
    if (clear_lower_bound(before, background) >= out_.size()) return std::move(out_);
    std::string difference = std::move(out_);
    const Snapshot after_difference = saved();
    restore(before);
    out_.clear();
    out_.reserve(frame_reserve);
    repaint_background(background);
    draw_screen(screen, mark);
    if (difference.size() <= out_.size()) {
        restore(after_difference);
        out_ = std::move(difference);
    }
    return std::move(out_);
}

// Rows are compared as bytes: a cell is its two bytes and nothing else.
static_assert(std::has_unique_object_representations_v<console::Cell>);

// While `drawn_valid_` holds, every row is shown as its cells as last drawn
// want it, so only the columns from the first to the last cell that differs
// from those are looked at again.
void Renderer::draw_screen(const console::TextScreen& screen, const console::CursorMark& mark) {
    Row want;
    const ShownCell blank{' ', 0, background_index_, true};
    const auto blank_word = std::bit_cast<std::uint32_t>(blank);
    for (int row = 1; row <= screen_rows; ++row) {
        auto& drawn = drawn_[static_cast<std::size_t>(row - 1)];
        const console::Cell* cells = &screen.cell(row, 1);
        RowSummary& summary = summaries_[static_cast<std::size_t>(row - 1)];
        const Row& shown = shown_[row];
        int first = 1, last = screen_columns;
        long glyph_bytes = 0;
        if (drawn_valid_) {
            if (std::memcmp(drawn.data(), cells, sizeof drawn) == 0) continue;
            first = first_difference(cells, drawn.data());
            last = last_difference(cells, drawn.data());
            glyph_bytes = static_cast<long>(summary.glyph_bytes);
            for (int column = first; column <= last; ++column)
                glyph_bytes -= counted_lengths_[drawn[static_cast<std::size_t>(column - 1)].code];
            want = shown;
        }
        summary.counted = false;
        std::copy(cells + first - 1, cells + last, drawn.begin() + first - 1);
        // Chosen without a branch: a row mixes blanks and glyphs at random.
        for (int column = first; column <= last; ++column) {
            const console::Cell cell = cells[column - 1];
            glyph_bytes += counted_lengths_[cell.code];
            const auto glyph_word = std::bit_cast<std::uint32_t>(
                ShownCell{cell.code, foreground_index_[cell.attribute], blank.bg, true});
            want[column] = std::bit_cast<ShownCell>(GlyphTable::is_blank(cell.code) ? blank_word : glyph_word);
        }
        summary.glyph_bytes = static_cast<std::size_t>(glyph_bytes);
        int first_changed = first, last_changed = last;
        while (first_changed <= last && want[first_changed] == shown[first_changed]) ++first_changed;
        if (first_changed > last) continue;
        while (want[last_changed] == shown[last_changed]) --last_changed;
        draw_row(row, want, first_changed, last_changed, cells);
    }
    drawn_valid_ = true;
    if (mark.shown)
        show_cursor_mark(mark);
    else
        hide_cursor();
}

// What a clear costs of a row of the cells as drawn: all but the row's CUP
// and its first SGR, which depend on the rows before.
void Renderer::count_clear(RowSummary& summary, const std::array<console::Cell, screen_columns>& cells) const {
    summary.clear_bytes = 0;
    summary.first_column = 0;
    int previous = 0;  // column of the row's last glyph so far
    for (int column = 1; column <= screen_columns; ++column) {
        const console::Cell& cell = cells[static_cast<std::size_t>(column - 1)];
        if (GlyphTable::is_blank(cell.code)) continue;
        const ColorKey fg = foreground_[cell.attribute];
        if (previous == 0) {
            summary.first_column = column;
            summary.first_fg = fg;
        } else {
            summary.clear_bytes += static_cast<std::size_t>(std::min(column - previous - 1, 3));
            if (fg != summary.last_fg) summary.clear_bytes += 3 + sgr_length(profile_.color_mode, fg, false);
        }
        previous = column;
        summary.last_fg = fg;
        summary.clear_bytes += glyph_lengths_[cell.code];
    }
    summary.counted = true;
}

std::size_t Renderer::drawn_glyph_bytes() const {
    std::size_t total = 0;
    for (const RowSummary& summary : summaries_) total += summary.glyph_bytes;
    return total;
}

// Counted over the cells as just drawn, in the order a clear draws them:
// its SGR and the glyphs exactly (after the clear only the foreground
// changes), a CUP for every row but the first, and for a gap within a row
// the cheaper of the blanks written again and three bytes, less than any
// motion forward costs. Each row's share is kept until the row changes.
std::size_t Renderer::clear_lower_bound(const Snapshot& from, ColorKey background) {
    std::size_t bytes = 4;  // ED
    if (from.sgr_bg != background) bytes += 3 + sgr_length(profile_.color_mode, background, true);
    ColorKey fg = from.sgr_fg;
    bool first = true;
    for (int row = 1; row <= screen_rows; ++row) {
        RowSummary& summary = summaries_[static_cast<std::size_t>(row - 1)];
        if (!summary.counted) count_clear(summary, drawn_[static_cast<std::size_t>(row - 1)]);
        if (summary.first_column == 0) continue;
        if (!first) bytes += cup_length(row, summary.first_column);
        first = false;
        if (summary.first_fg != fg) bytes += 3 + sgr_length(profile_.color_mode, summary.first_fg, false);
        bytes += summary.clear_bytes;
        fg = summary.last_fg;
    }
    return bytes;
}

Renderer::Snapshot Renderer::saved() const {
    return {screen_known_, screen_background_, sgr_fg_, sgr_bg_, cursor_known_,
            cursor_row_, cursor_column_, cursor_visible_, shape_};
}

void Renderer::restore(const Snapshot& s) {
    screen_known_ = s.screen_known;
    screen_background_ = s.screen_background;
    sgr_fg_ = s.sgr_fg;
    sgr_bg_ = s.sgr_bg;
    cursor_known_ = s.cursor_known;
    cursor_row_ = s.cursor_row;
    cursor_column_ = s.cursor_column;
    cursor_visible_ = s.cursor_visible;
    shape_ = s.shape;
}

void Renderer::map_palette(const console::TextScreen& screen) {
    bool same = palette_mapped_;
    for (int attribute = 0; attribute < 16 && same; ++attribute)
        same = screen.palette(attribute) == mapped_palette_[static_cast<std::size_t>(attribute)];
    if (same) return;
    for (int attribute = 0; attribute < 16; ++attribute) {
        const console::Rgb6 colour = screen.palette(attribute);
        mapped_palette_[static_cast<std::size_t>(attribute)] = colour;
        foreground_[static_cast<std::size_t>(attribute)] = color_key(profile_, colour, false);
    }
    background_ = color_key(profile_, screen.palette(0), true);
    make_color_room(foreground_.size() + 1);
    for (std::size_t attribute = 0; attribute < foreground_.size(); ++attribute)
        foreground_index_[attribute] = color_index(foreground_[attribute]);
    background_index_ = color_index(background_);
    palette_mapped_ = true;
    drawn_valid_ = false;
}

std::uint8_t Renderer::color_index(ColorKey key) {
    const auto found = std::find(colors_.begin(), colors_.end(), key);
    if (found != colors_.end()) return static_cast<std::uint8_t>(found - colors_.begin());
    colors_.push_back(key);
    return static_cast<std::uint8_t>(colors_.size() - 1);
}

// Room for `needed` more colours: the table keeps those the shown cells
// still use, renumbered. Every frame leaves the cells in the colours of the
// palette it drew, so those are at most a palette's and the background.
void Renderer::make_color_room(std::size_t needed) {
    constexpr std::size_t most = 256;
    if (colors_.size() + needed <= most) return;
    std::array<bool, most> used{};
    used[0] = true;
    for (const Row& row : shown_)
        for (const ShownCell& cell : row) used[cell.fg] = used[cell.bg] = true;
    std::array<std::uint8_t, most> renumbered{};
    std::vector<ColorKey> kept;
    for (std::size_t i = 0; i < colors_.size(); ++i) {
        if (!used[i]) continue;
        renumbered[i] = static_cast<std::uint8_t>(kept.size());
        kept.push_back(colors_[i]);
    }
    for (Row& row : shown_)
        for (ShownCell& cell : row) cell.fg = renumbered[cell.fg], cell.bg = renumbered[cell.bg];
    colors_ = std::move(kept);
}

void Renderer::show_notice() {
    hide_cursor();
    // Plain colours for the notice: the terminal's own defaults.
    out_ += "\x1b[0m\x1b[2J";
    int row = 1;
    for (const std::string& line : size_notice_lines(rows_, columns_)) {
        append_cup(out_, row++, 1);
        out_ += line;
    }
    notice_shown_ = true;
    screen_known_ = false;
    drawn_valid_ = false;
    cursor_known_ = false;
    sgr_fg_ = sgr_bg_ = any_color;
}

// A full clear in the background colour. Where erasing does not take the
// background colour, every cell is marked unknown so the rows below write
// real spaces, and the area beyond 80 x 30 is filled with spaces here.
void Renderer::repaint_background(ColorKey background) {
    set_colors(any_color, background);
    out_ += "\x1b[2J";
    screen_background_ = background;
    screen_known_ = true;
    drawn_valid_ = false;
    notice_shown_ = false;
    const ShownCell cleared{' ', 0, color_index(background), profile_.erase_fills_background};
    for (auto& row : shown_) row.fill(cleared);
    if (profile_.erase_fills_background) return;
    for (int row = 1; row <= rows_; ++row) {
        const int first = row <= screen_rows ? screen_columns + 1 : 1;
        if (first > columns_) continue;
        append_cup(out_, row, first);
        append_blanks(static_cast<std::size_t>(columns_ - first + 1));
    }
    cursor_known_ = false;
}

// Blanks for the fill: with a sink, whatever the frame holds goes out
// whenever a piece is full, so the fill never sits in memory whole.
void Renderer::append_blanks(std::size_t count) {
    while (count > 0) {
        if (sink_ && out_.size() >= piece_size) {
            sink_(out_);
            out_.clear();
        }
        const std::size_t room = sink_ ? piece_size - std::min(out_.size(), piece_size) : count;
        const std::size_t now = std::min(count, std::max<std::size_t>(room, 1));
        out_.append(now, ' ');
        count -= now;
    }
}

// The cells from `first_changed` to `last_changed` that differ from what is
// shown, the row's `cells` those of the screen.
void Renderer::draw_row(int row, const Row& want, int first_changed, int last_changed, const console::Cell* cells) {
    Row& shown = shown_[row];
    // The first column of the run of blanks that ends the row, found when
    // first needed.
    int blank_tail = 0;
    // Blanks from here to the end of the row: one EL, when that beats
    // writing them.
    const auto erase_from = [&](int column) {
        if (!profile_.erase_fills_background || last_changed - column + 1 <= 3) return false;
        if (blank_tail == 0) {
            blank_tail = screen_columns + 1;
            while (blank_tail > 1 && GlyphTable::is_blank(cells[blank_tail - 2].code)) --blank_tail;
        }
        return column >= blank_tail;
    };
    for (int column = first_changed; column <= last_changed; ++column) {
        const ShownCell& cell = want[column];
        if (cell == shown[column]) continue;
        if (erase_from(column)) {
            move_to(row, column, &want);
            set_colors(any_color, colors_[cell.bg]);
            out_ += "\x1b[K";
            std::copy(want.begin() + column, want.end(), shown.begin() + column);
            return;
        }
        move_to(row, column, &want);
        set_colors(colors_[cell.fg], colors_[cell.bg]);
        // With it go the changed cells right after it that need neither a
        // motion nor other colours, up to where an EL would take over.
        int end = column + 1;
        while (end <= last_changed && want[end] != shown[end] && drawable_now(want[end]) && !erase_from(end)) ++end;
        for (int c = column; c < end; ++c) append_glyph(want[c].code);
        std::copy(want.begin() + column, want.begin() + end, shown.begin() + column);
        // After column 80 the cursor waits to wrap; its next position depends
        // on the terminal, so the next motion is absolute.
        cursor_known_ = end <= screen_columns;
        cursor_row_ = row;
        cursor_column_ = end;
        column = end - 1;
    }
}

// The cheapest way from the cursor to (row, column): CUP, CR, BS, CUF, CHA,
// or writing the unchanged cells in between again. On a tie the earlier
// of these wins.
void Renderer::move_to(int row, int column, const Row* want) {
    if (cursor_known_ && cursor_row_ == row && cursor_column_ == column) return;
    enum class Motion { cup, cha, cr, cr_cuf, bs, cuf, resend } best = Motion::cup;
    std::size_t best_length = cup_length(row, column);
    auto consider = [&](Motion motion, std::size_t length) {
        if (length < best_length) best = motion, best_length = length;
    };
    const int from = cursor_column_;
    if (cursor_known_ && cursor_row_ == row) {
        consider(Motion::cha, csi_length(column));
        if (column == 1) consider(Motion::cr, 1);
        if (column > 1) consider(Motion::cr_cuf, 1 + csi_length(column - 1));
        if (column < from) {
            consider(Motion::bs, static_cast<std::size_t>(from - column));
        } else {
            consider(Motion::cuf, csi_length(column - from));
            if (want != nullptr) {
                std::size_t cost = 0;
                bool possible = true;
                for (int c = from; c < column && possible; ++c) {
                    possible = (*want)[c] == shown_[row][c] && drawable_now(shown_[row][c]);
                    cost += glyph_lengths_[shown_[row][c].code];
                }
                if (possible && cost < best_length) best = Motion::resend, best_length = cost;
            }
        }
    }
    switch (best) {
        case Motion::cup: append_cup(out_, row, column); break;
        case Motion::cha: append_csi(out_, column, 'G'); break;
        case Motion::cr: out_ += '\r'; break;
        case Motion::cr_cuf:
            out_ += '\r';
            append_csi(out_, column - 1, 'C');
            break;
        case Motion::bs: out_.append(static_cast<std::size_t>(from - column), '\b'); break;
        case Motion::cuf: append_csi(out_, column - from, 'C'); break;
        case Motion::resend:
            for (int c = from; c < column; ++c) append_glyph(shown_[row][c].code);
            break;
    }
    cursor_known_ = true;
    cursor_row_ = row;
    cursor_column_ = column;
}

void Renderer::set_colors(ColorKey fg, ColorKey bg) {
    const bool new_fg = fg != any_color && fg != sgr_fg_;
    const bool new_bg = bg != sgr_bg_;
    if (!new_fg && !new_bg) return;
    out_ += "\x1b[";
    if (new_fg) append_sgr(out_, profile_.color_mode, fg, false), sgr_fg_ = fg;
    if (new_fg && new_bg) out_ += ';';
    if (new_bg) append_sgr(out_, profile_.color_mode, bg, true), sgr_bg_ = bg;
    out_ += 'm';
}

void Renderer::show_cursor_mark(const console::CursorMark& mark) {
    const int row = std::clamp(mark.position.row, 1, screen_rows);
    const int column = std::clamp(mark.position.column, 1, screen_columns);
    // The cells on the way are as shown: writing them again may beat a motion.
    move_to(row, column, &shown_[row]);
    const Shape shape = mark.insert ? Shape::block : Shape::underline;
    if (shape != shape_) {
        if (profile_.cursor_shapes == CursorShapes::decscusr)
            out_ += mark.insert ? "\x1b[2 q" : "\x1b[4 q";
        else if (profile_.cursor_shapes == CursorShapes::linux_console)
            out_ += mark.insert ? "\x1b[?6c" : "\x1b[?2c";
        shape_ = shape;
    }
    if (!cursor_visible_) out_ += "\x1b[?25h", cursor_visible_ = true;
}

void Renderer::hide_cursor() {
    if (cursor_visible_) out_ += "\x1b[?25l", cursor_visible_ = false;
}

}  // namespace noimd::terminal
