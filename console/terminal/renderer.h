#pragma once
// Turns the cell screen into the bytes that bring the terminal up to date.
// Keeps a copy of what the terminal shows (every cell's glyph and colours,
// the current SGR colours, the cursor) and sends only the difference, with
// the cheapest cursor motions. Pure: bytes come back as a string.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/terminal/colors.h"
#include "console/glyphs.h"
#include "console/terminal/terminal_profile.h"

namespace noimd::terminal {

using console::GlyphTable;

class Renderer {
public:
    Renderer(const TerminalProfile& profile, GlyphTable glyphs);

    // Windows larger than this in either direction are taken as this size:
    // what lies beyond is never drawn on.
    static constexpr int largest_size = 4096;
    // Output that grows past this while a frame is built goes to the sink in
    // pieces of about this size (only the fill beyond 80 x 30 gets there).
    static constexpr std::size_t piece_size = 64 * 1024;

    // The terminal's size in cells. A change repaints everything at the next
    // frame, since terminals reflow or crop their contents on a resize.
    void set_terminal_size(int rows, int columns);
    bool terminal_too_small() const { return rows_ < console::screen_rows || columns_ < console::screen_columns; }

    // The terminal was (re)entered: the screen content is unknown, the cursor
    // is hidden and its shape unknown.
    void terminal_entered();

    // The bytes that make the terminal show `screen` with `mark`; empty when
    // it already does.
    std::string frame(const console::TextScreen& screen, const console::CursorMark& mark);

    // Where a frame's leading pieces go once it outgrows `piece_size`, so
    // that a huge window costs no more memory than a small one. Without a
    // sink, frame() returns everything at once.
    void set_sink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }

    // The notice shown while the terminal is below 80 x 30, in one line.
    static std::string size_notice(int rows, int columns);
    // The same notice wrapped into at most `rows` lines of at most `columns`
    // characters: at word breaks, keeping "80 x 30" and the terminal's size
    // whole where that fits.
    static std::vector<std::string> size_notice_lines(int rows, int columns);

private:
    static constexpr ColorKey any_color = 0xFFFFFFFFu;  // a blank cell's foreground
    // Room made for a frame at once: a full 80 x 30 redraw fits, so the
    // frame is not grown step by step.
    static constexpr std::size_t frame_reserve = 8192;
    // A cell as the terminal shows it, its colours as indices into
    // `colors_`: four bytes, compared at once, so that a row of them is
    // looked through quickly and takes little room.
    struct ShownCell {
        std::uint8_t code = ' ';
        std::uint8_t fg = 0;  // 0: any_color
        std::uint8_t bg = 0;
        bool known = false;
        bool operator==(const ShownCell& other) const { return std::memcmp(this, &other, sizeof other) == 0; }
    };
    using Row = std::array<ShownCell, console::screen_columns + 1>;  // index 1..80

    // What a frame changes of the renderer's knowledge of the terminal
    // besides the cells, so that a frame can be built in two ways and the
    // other one undone.
    struct Snapshot;
    Snapshot saved() const;
    void restore(const Snapshot& from);
    // The bytes of the glyphs of the cells drawn that are not blank: what a
    // clear must draw at least.
    std::size_t drawn_glyph_bytes() const;
    // Fewer bytes than a clear and redraw of the cells just drawn can take,
    // starting from the modes in `from`: a difference no longer than this
    // needs no clear built to compare with.
    std::size_t clear_lower_bound(const Snapshot& from, ColorKey background);

    void map_palette(const console::TextScreen& screen);
    std::uint8_t color_index(ColorKey key);
    void make_color_room(std::size_t needed);
    void draw_screen(const console::TextScreen& screen, const console::CursorMark& mark);
    void repaint_background(ColorKey background);
    // The bytes of the glyphs of a row of the cells as last drawn, and what
    // a clear and redraw costs of it, counted when first asked for.
    struct RowSummary {
        std::size_t glyph_bytes = 0;
        bool counted = false;
        std::size_t clear_bytes = 0;  // all but the row's CUP and its first SGR
        int first_column = 0;         // of its glyphs; 0: none
        ColorKey first_fg = any_color;
        ColorKey last_fg = any_color;
    };
    void count_clear(RowSummary& summary, const std::array<console::Cell, console::screen_columns>& cells) const;
    void draw_row(int row, const Row& want, int first_changed, int last_changed, const console::Cell* cells);
    void move_to(int row, int column, const Row* want);
    void set_colors(ColorKey fg, ColorKey bg);
    // The cell can be written as it is without an SGR first.
    bool drawable_now(const ShownCell& cell) const {
        if (!cell.known || colors_[cell.bg] != sgr_bg_) return false;
        return cell.fg == 0 || colors_[cell.fg] == sgr_fg_;
    }
    void show_cursor_mark(const console::CursorMark& mark);
    void hide_cursor();
    void show_notice();
    void append_blanks(std::size_t count);

    TerminalProfile profile_;
    GlyphTable glyphs_;
    std::array<std::uint8_t, 256> glyph_lengths_{};  // glyphs_.bytes(code).size()
    // The glyphs' bytes in a table of their own, a quarter of a line each:
    // a frame reads only the few lines of the codes it writes.
    static constexpr std::size_t glyph_room = 4;
    std::array<std::array<char, glyph_room>, 256> glyph_text_{};
    bool glyphs_in_table_ = true;  // every glyph fits its room
    // glyph_lengths_, with 0 for a blank: a row's glyph bytes are summed
    // without a test per cell.
    std::array<std::uint8_t, 256> counted_lengths_{};
    void append_glyph(std::uint8_t code) {
        if (glyphs_in_table_)
            out_.append(glyph_text_[code].data(), glyph_lengths_[code]);
        else
            out_ += glyphs_.bytes(code);
    }
    int rows_ = console::screen_rows;
    int columns_ = console::screen_columns;

    std::array<Row, console::screen_rows + 1> shown_{};  // index 1..30
    bool screen_known_ = false;
    ColorKey screen_background_ = any_color;  // colour of the area outside the cells
    bool notice_shown_ = false;

    ColorKey sgr_fg_ = any_color;  // any_color: unknown
    ColorKey sgr_bg_ = any_color;
    // Each attribute's foreground and the background, looked up again only
    // when the screen's palette differs from the one they were found for.
    std::array<ColorKey, 16> foreground_{};
    ColorKey background_ = any_color;
    // Every colour a shown cell refers to, each once; entry 0 is any_color.
    // Made room in when a new palette needs it, by keeping only the colours
    // shown cells still use.
    std::vector<ColorKey> colors_{any_color};
    std::array<std::uint8_t, 16> foreground_index_{};  // foreground_ in colors_
    std::uint8_t background_index_ = 0;
    std::array<console::Rgb6, 16> mapped_palette_{};
    bool palette_mapped_ = false;
    // The screen's cells as the last frame drew them. While `drawn_valid_`
    // holds, a row whose cells are the same is on the terminal as it is and
    // is not looked at cell by cell again.
    std::array<std::array<console::Cell, console::screen_columns>, console::screen_rows> drawn_{};
    bool drawn_valid_ = false;
    std::array<RowSummary, console::screen_rows> summaries_{};  // of each row of drawn_
    bool cursor_known_ = false;
    int cursor_row_ = 1;
    int cursor_column_ = 1;
    bool cursor_visible_ = false;
    enum class Shape { unknown, underline, block } shape_ = Shape::unknown;

    std::string out_;
    std::function<void(const std::string&)> sink_;

    // The cells shown come out the same either way (every cell as wanted),
    // so only the terminal's modes and the cursor need keeping.
    struct Snapshot {
        bool screen_known;
        ColorKey screen_background;
        ColorKey sgr_fg, sgr_bg;
        bool cursor_known;
        int cursor_row, cursor_column;
        bool cursor_visible;
        Shape shape;
    };
};

}  // namespace noimd::terminal
