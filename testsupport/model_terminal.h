#pragma once
// A terminal just capable enough to show what the renderer sends, on a grid
// of cells that follows xterm's rules: pending wrap after the last column,
// erase in the current background where the terminal has bce. Bytes may
// arrive in any pieces (a sequence split across two reads is joined). What
// it does not know it counts, so that a test can demand there is none.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace noimd::testsupport {

class ModelTerminal {
public:
    struct Cell {
        std::string glyph = " ";
        // SGR parameters of the colours: "default", "38;5;N", "48;2;R;G;B",
        // "31", "104" and the like.
        std::string fg = "default", bg = "default";
    };

    ModelTerminal(int rows, int columns, bool bce);

    // Follows `bytes`. written() tells which cells these bytes wrote.
    void feed(std::string_view bytes);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }
    bool written(int row, int column) const { return written_[index(row, column)]; }
    // The glyphs of one row, one after the other.
    std::string row_text(int row) const;
    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }

    bool cursor_visible = true;
    std::string cursor_shape;  // "decscusr N" or "linux N"; empty until set
    int raw_controls = 0;      // control bytes other than CR, BS and BEL
    int bells = 0;
    int scrolls = 0;           // wraps past the bottom right corner
    int unknown_sequences = 0;  // escapes it does not follow (private modes among them)

private:
    std::size_t index(int row, int column) const {
        return static_cast<std::size_t>((row - 1) * columns_ + column - 1);
    }
    void step(unsigned char b);
    void escape_byte(unsigned char b);
    void control_sequence(char final);
    void select_graphic_rendition(const std::vector<int>& p);
    void print(const std::string& glyph);
    void erase(int row, int from, int to);

    int rows_, columns_;
    bool bce_;
    std::vector<Cell> cells_;
    std::vector<bool> written_;
    int row_ = 1, column_ = 1;
    bool pending_wrap_ = false;
    std::string fg_ = "default", bg_ = "default";
    // A glyph of several UTF-8 bytes being collected.
    std::string glyph_;
    std::size_t glyph_left_ = 0;
    // An escape being collected: none, just ESC, a CSI or an OSC string.
    enum class Escape { none, started, csi, osc } escape_ = Escape::none;
    std::string sequence_;
};

}  // namespace noimd::testsupport
