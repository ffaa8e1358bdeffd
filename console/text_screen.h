#pragma once
// The 80 x 30 cell screen the whole program draws on. A pure model: cells with
// a code page 437 character code and a foreground attribute, a 16-entry
// palette of 6-bit RGB levels, a cursor (column 81 is the pending wrap) and a
// text viewport that scrolls. It does no I/O; a backend renders it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace noimd::console {

inline constexpr int screen_rows = 30;
inline constexpr int screen_columns = 80;

struct Cell {
    std::uint8_t code = ' ';
    std::uint8_t attribute = 0;
    bool operator==(const Cell&) const = default;
};

// One palette entry: red, green and blue levels 0..63.
struct Rgb6 {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb6&) const = default;
};

struct CursorPosition {
    int row = 1;     // 1..30
    int column = 1;  // 1..81
    bool operator==(const CursorPosition&) const = default;
};

class TextScreen {
public:
    TextScreen();

    // First call: blank cells, default palette, viewport 1..29, cursor 1,1,
    // attribute 15. Later calls change nothing.
    void open_screen();

    // mode 0: all 30 rows blank; mode 1: only row 30 blank. Either way the
    // cursor goes to column 1 of the viewport's top row. Other modes raise
    // RunFailure.
    void clear_screen(int mode = 0);
    // 1 <= top <= bottom <= 30, else RunFailure. Cursor to column 1 of top.
    void set_view_rows(int top, int bottom);
    // Column 1..80; row within the viewport, or 30. Else RunFailure.
    void locate(int row, int column);
    // 0..15, else RunFailure.
    void set_color(int attribute);
    // colour = red + 256*green + 65536*blue with levels 0..63 and a zero top
    // byte; -1 leaves the entry as it is. Else RunFailure.
    void set_palette(int attribute, std::int32_t colour);

    void put_char(std::uint8_t code);
    void put_text(std::string_view text);
    // put_text of `text` after as many spaces as make it `width` characters
    // (none when it is as wide or wider).
    void put_right_aligned(std::string_view text, std::size_t width);
    // put_text of `count` spaces.
    void put_blanks(std::size_t count);
    void print_line(std::string_view text);
    void new_line();
    CursorPosition cursor_position() const { return cursor_; }
    // The cursor, attribute, viewport and palette of `other`; this screen's
    // cells stay as they are.
    void take_state(const TextScreen& other) {
        palette_ = other.palette_;
        cursor_ = other.cursor_;
        top_ = other.top_;
        bottom_ = other.bottom_;
        attribute_ = other.attribute_;
        open_ = other.open_;
    }
    void cursor_back();

    // Read access for backends and tests.
    const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }
    Rgb6 palette(int attribute) const { return palette_[attribute]; }
    int view_top() const { return top_; }
    int view_bottom() const { return bottom_; }
    int color() const { return attribute_; }

    // Row `row` as 80 character codes, and as 80 attribute digits in hex
    // ("0".."f"); for tests and debugging.
    std::string row_text(int row) const;
    std::string row_attributes(int row) const;

    static const std::array<Rgb6, 16>& default_palette();

private:
    static int index(int row, int column) { return (row - 1) * screen_columns + (column - 1); }
    void blank_row(int row);
    // `blanks` spaces and then `text` on the cursor's row from the cursor,
    // no more than are left in it.
    void put_run(std::string_view text, std::size_t blanks);

    std::array<Cell, screen_rows * screen_columns> cells_{};
    std::array<Rgb6, 16> palette_{};
    CursorPosition cursor_{};
    int top_ = 1;
    int bottom_ = 29;
    int attribute_ = 15;
    bool open_ = false;
};

}  // namespace noimd::console
