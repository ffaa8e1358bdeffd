/*
 * Keeps the screen as one flat array of cells, row after row, and turns text output into cell
 * writes at the cursor. Column 81 means the row is full and its wrap is still owed: put_char and
 * put_text settle it through new_line before they write, so filling the last cell of the bottom
 * row scrolls nothing until more text comes. The fast paths end in put_run, which checks no bounds
 * and relies on its callers to have measured the room. Setters check their arguments before they
 * change any state.
 */
#include "console/text_screen.h"

#include <algorithm>

#include "failure/run_failure.h"

namespace noimd::console {

const std::array<Rgb6, 16>& TextScreen::default_palette() {
    static const std::array<Rgb6, 16> palette = {{
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
        {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
        {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
    }};
    return palette;
}

TextScreen::TextScreen() : palette_(default_palette()) {}

void TextScreen::open_screen() {
    if (open_) return;
    open_ = true;
    cells_.fill(Cell{});
    palette_ = default_palette();
    top_ = 1;
    bottom_ = 29;
    cursor_ = {1, 1};
    attribute_ = 15;
}

void TextScreen::blank_row(int row) {
    std::fill_n(cells_.begin() + index(row, 1), screen_columns, Cell{});
}

void TextScreen::clear_screen(int mode) {
    if (mode == 0) {
        cells_.fill(Cell{});
    } else if (mode == 1) {
        blank_row(screen_rows);
    } else {
        throw RunFailure("clear_screen: mode");
    }
    // Reached only for a valid mode, so a rejected one leaves the cursor where it was.
    cursor_ = {top_, 1};
}

void TextScreen::set_view_rows(int top, int bottom) {
    if (top < 1 || top > bottom || bottom > screen_rows) throw RunFailure("set_view_rows: rows");
    top_ = top;
    bottom_ = bottom;
    cursor_ = {top_, 1};
}

void TextScreen::locate(int row, int column) {
    if (column < 1 || column > screen_columns) throw RunFailure("locate: column");
    // Row 30 is accepted even when the viewport ends above it.
    if (row != screen_rows && (row < top_ || row > bottom_)) throw RunFailure("locate: row");
    cursor_ = {row, column};
}

void TextScreen::set_color(int attribute) {
    if (attribute < 0 || attribute > 15) throw RunFailure("set_color: attribute");
    attribute_ = attribute;
}

void TextScreen::set_palette(int attribute, std::int32_t colour) {
    if (attribute < 0 || attribute > 15) throw RunFailure("set_palette: attribute");
    // Tested before the mask, which would reject -1 for its high bits.
    if (colour == -1) return;
    if ((colour & ~0x003F3F3F) != 0) throw RunFailure("set_palette: colour");
    // Red is the lowest byte: 5418 = 42 + 256*21 gives red 42, green 21, blue 0.
    palette_[attribute] = Rgb6{static_cast<std::uint8_t>(colour & 0x3F),
                               static_cast<std::uint8_t>((colour >> 8) & 0x3F),
                               static_cast<std::uint8_t>((colour >> 16) & 0x3F)};
}

void TextScreen::put_char(std::uint8_t code) {
    if (cursor_.column > screen_columns) new_line();
    cells_[index(cursor_.row, cursor_.column)] = Cell{code, static_cast<std::uint8_t>(attribute_)};
    ++cursor_.column;
}

// put_char for each character, a row's run at a time.
void TextScreen::put_text(std::string_view text) {
    while (!text.empty()) {
        if (cursor_.column > screen_columns) new_line();
        // At column 79 the room is 2, so five characters go out as two, a wrap, then three. After
        // the wrap the room is never 0, so each pass consumes something.
        const auto room = static_cast<std::size_t>(screen_columns + 1 - cursor_.column);
        const std::size_t run = std::min(room, text.size());
        put_run(text.substr(0, run), 0);
        text.remove_prefix(run);
    }
}

void TextScreen::put_right_aligned(std::string_view text, std::size_t width) {
    const std::size_t blanks = width > text.size() ? width - text.size() : 0;
    const auto room = static_cast<std::size_t>(screen_columns + 1 - cursor_.column);
    if (blanks + text.size() <= room) {
        put_run(text, blanks);  // the common case: within the row
        return;
    }
    // The padding may wrap too: at column 75, three characters in width 8 put five spaces in
    // columns 75 to 79, one character in column 80 and two on the next row.
    for (std::size_t i = 0; i < blanks; ++i) put_char(' ');
    put_text(text);
}

void TextScreen::put_blanks(std::size_t count) { put_right_aligned({}, count); }

// The attribute is read into a local first: the cells' bytes may alias any
// member, which would otherwise be read again at every cell.
void TextScreen::put_run(std::string_view text, std::size_t blanks) {
    if (blanks == 0 && text.empty()) return;  // the cursor may be past the row's end
    const auto attribute = static_cast<std::uint8_t>(attribute_);
    Cell* cell = &cells_[index(cursor_.row, cursor_.column)];
    for (std::size_t i = 0; i < blanks; ++i) cell[i] = Cell{' ', attribute};
    cell += blanks;
    for (std::size_t i = 0; i < text.size(); ++i) cell[i] = Cell{static_cast<std::uint8_t>(text[i]), attribute};
    cursor_.column += static_cast<int>(blanks + text.size());
}

void TextScreen::print_line(std::string_view text) {
    const int left = screen_columns + 1 - cursor_.column;
    // Text too long for the rest of the row starts on a fresh one, unless it is at column 1
    // already, where moving on would only leave an empty row.
    if (static_cast<int>(text.size()) > left && cursor_.column != 1) new_line();
    put_text(text);
    new_line();
}

void TextScreen::new_line() {
    cursor_.column = 1;
    // Leaving row 30 continues at the viewport's bottom row, so it always scrolls the viewport.
    if (cursor_.row == screen_rows) cursor_.row = bottom_;
    if (cursor_.row == bottom_) {
        // The source starts one row below the destination, so the forward copy reads each cell
        // before overwriting it. A one-row viewport copies nothing and is just blanked.
        std::copy(cells_.begin() + index(top_ + 1, 1), cells_.begin() + index(bottom_ + 1, 1),
                  cells_.begin() + index(top_, 1));
        blank_row(bottom_);
    } else {
        ++cursor_.row;
    }
}

void TextScreen::cursor_back() {
    if (cursor_.column > 1) {
        // The pending wrap at column 81 steps back to column 80 of the same row.
        --cursor_.column;
    } else if (cursor_.row > 1) {
        // Ignores the viewport's top; only row 1, column 1 stops it.
        --cursor_.row;
        cursor_.column = screen_columns;
    }
}

std::string TextScreen::row_text(int row) const {
    std::string text;
    for (int column = 1; column <= screen_columns; ++column) text += static_cast<char>(cell(row, column).code);
    return text;
}

std::string TextScreen::row_attributes(int row) const {
    std::string text;
    for (int column = 1; column <= screen_columns; ++column) text += "0123456789abcdef"[cell(row, column).attribute];
    return text;
}

}  // namespace noimd::console
