#include "console/line_editor.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "failure/run_failure.h"

namespace noimd::console {

namespace {

// The editing state of one line.
struct LineBuffer {
    std::string text;
    std::size_t cursor = 0;
    bool insert = false;
    std::size_t limit = line_limit;
};

bool is_word_character(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Control characters that are typed into the line like printable ones.
bool is_typed_control(std::uint8_t code) {
    switch (code) {
    case ctrl('A'): case ctrl('D'): case ctrl('O'): case ctrl('P'): case ctrl('Q'): case ctrl('S'):
    case ctrl('V'): case ctrl('W'): case ctrl('X'): case ctrl('Y'): case ctrl('Z'):
        return true;
    default:
        return false;
    }
}

// What one key did to the buffer.
struct KeyEffect {
    enum class Kind { none, changed, moved, beep, enter, brk } kind = Kind::none;
    std::size_t first_changed = 0;  // for `changed`: redraw from here
};

KeyEffect changed_from(std::size_t index) { return {KeyEffect::Kind::changed, index}; }
constexpr KeyEffect moved{KeyEffect::Kind::moved};
constexpr KeyEffect beep{KeyEffect::Kind::beep};
constexpr KeyEffect nothing{KeyEffect::Kind::none};

// Puts `count` copies of `c` at the cursor in the current mode, or refuses
// them all when the line would grow past the limit.
KeyEffect type_characters(LineBuffer& line, char c, std::size_t count) {
    const std::size_t at = line.cursor;
    const std::size_t new_length =
        line.insert ? line.text.size() + count : std::max(line.text.size(), at + count);
    if (new_length > line.limit) return beep;
    if (line.insert) {
        line.text.insert(at, count, c);
    } else {
        line.text.replace(at, std::min(count, line.text.size() - at), count, c);
    }
    line.cursor += count;
    return changed_from(at);
}

KeyEffect delete_at_cursor(LineBuffer& line) {
    if (line.cursor >= line.text.size()) return nothing;
    line.text.erase(line.cursor, 1);
    return changed_from(line.cursor);
}

std::size_t previous_word_start(const std::string& text, std::size_t i) {
    while (i > 0 && !is_word_character(text[i - 1])) --i;
    while (i > 0 && is_word_character(text[i - 1])) --i;
    return i;
}

std::size_t next_word_start(const std::string& text, std::size_t i) {
    while (i < text.size() && is_word_character(text[i])) ++i;
    while (i < text.size() && !is_word_character(text[i])) ++i;
    return i;
}

KeyEffect move_to(LineBuffer& line, std::size_t position) {
    line.cursor = position;
    return moved;
}

KeyEffect apply_scan_key(LineBuffer& line, std::uint8_t code) {
    switch (code) {
    case KEY_DEL: return delete_at_cursor(line);
    case KEY_INS: line.insert = !line.insert; return moved;
    case KEY_LEFT: case KEY_RIGHT: case KEY_HOME: case KEY_END:
    case KEY_CTRL_LEFT: case KEY_CTRL_RIGHT: case KEY_CTRL_END:
        break;
    default:
        if (code >= KEY_F1 && code <= KEY_F10) return nothing;
        if (code == KEY_F11 || code == KEY_F12) return nothing;
        return beep;
    }
    // The cursor-moving keys and Ctrl+End leave insert mode.
    line.insert = false;
    switch (code) {
    case KEY_LEFT: return move_to(line, line.cursor > 0 ? line.cursor - 1 : 0);
    case KEY_RIGHT:
        if (line.cursor < line.text.size()) return move_to(line, line.cursor + 1);
        return type_characters(line, ' ', 1);
    case KEY_HOME: return move_to(line, 0);
    case KEY_END: return move_to(line, line.text.size());
    case KEY_CTRL_LEFT: return move_to(line, previous_word_start(line.text, line.cursor));
    case KEY_CTRL_RIGHT: return move_to(line, next_word_start(line.text, line.cursor));
    default:  // Ctrl+End
        line.text.erase(line.cursor);
        return changed_from(line.cursor);
    }
}

// The control characters that share an action with a key without a character.
std::uint8_t scan_twin(std::uint8_t code) {
    switch (code) {
    case ctrl('B'): return KEY_CTRL_LEFT;
    case ctrl('E'): return KEY_CTRL_END;
    case ctrl('F'): return KEY_CTRL_RIGHT;
    case ctrl('K'): return KEY_HOME;
    case ctrl('N'): return KEY_END;
    case ctrl('R'): return KEY_INS;
    case ctrl('\\'): return KEY_RIGHT;
    case ctrl(']'): return KEY_LEFT;
    default: return 0;
    }
}

KeyEffect apply_key(LineBuffer& line, const KeyString& key) {
    if (key.size() != 1) {
        const std::uint8_t code = key.size() == 2 ? static_cast<std::uint8_t>(key[1]) : 0;
        return apply_scan_key(line, code);
    }
    const auto code = static_cast<std::uint8_t>(key[0]);
    if (code >= 32 || is_typed_control(code)) return type_characters(line, key[0], 1);
    if (std::uint8_t twin = scan_twin(code)) return apply_scan_key(line, twin);
    switch (code) {
    case KEY_ENTER: line.insert = false; return {KeyEffect::Kind::enter};
    case KEY_BREAK: line.insert = false; return {KeyEffect::Kind::brk};
    case KEY_BACKSPACE:
        if (line.cursor > 0) --line.cursor;
        return delete_at_cursor(line);
    case KEY_TAB: return type_characters(line, ' ', 8 - line.cursor % 8);
    case KEY_ESC: case KEY_BLANK:
        line.insert = false;
        line.text.clear();
        line.cursor = 0;
        return changed_from(0);
    case KEY_LINE_FEED: line.insert = false; return nothing;
    case ctrl('T'): return nothing;  // Ctrl+T has no role here
    default: return beep;  // Ctrl+G, Ctrl+L, Ctrl+^, Ctrl+_ and a NUL character
    }
}

// Shows a LineBuffer on the screen. Remembers the cell every character was
// drawn in, so that a redraw can go straight back to it; when the run-on of
// the line scrolls the viewport, the remembered rows move up with it.
class LineEcho {
public:
    explicit LineEcho(TextScreen& screen) : screen_(screen) {}

    // Redraws text[from..] and blanks what the previous, longer line covered.
    void redraw(const std::string& text, std::size_t from) {
        std::size_t k = from;
        // Appending after the last drawn cell: rewrite that character so the
        // screen cursor is exactly where put_char left it (maybe pending wrap).
        if (k > 0 && k == cells_.size()) --k;
        for (; k < text.size(); ++k) {
            const auto code = static_cast<std::uint8_t>(text[k]);
            if (k < cells_.size()) {
                if (go_to(k)) screen_.put_char(code);
            } else {
                put_new(code);
            }
        }
        for (k = text.size(); k < shown_; ++k) {
            if (go_to(k)) screen_.put_char(' ');
        }
        shown_ = text.size();
    }

    // Puts the screen cursor on character `index`, or after the last
    // character when `index` is the text's length.
    void place_cursor(const std::string& text, std::size_t index) {
        if (index < text.size()) {
            go_to(index);
        } else if (!text.empty()) {
            if (go_to(text.size() - 1)) screen_.put_char(static_cast<std::uint8_t>(text.back()));
        } else if (!cells_.empty()) {
            go_to(0);
        }
        // Nothing drawn yet: the cursor is still where the line starts.
    }

    // Where the cursor mark goes: the screen cursor, or for the pending wrap
    // the cell the next character would take, when that needs no scroll.
    CursorPosition mark_position() const {
        CursorPosition at = screen_.cursor_position();
        if (at.column <= screen_columns) return at;
        if (at.row != screen_rows && at.row != screen_.view_bottom()) return {at.row + 1, 1};
        return {at.row, screen_columns};
    }

private:
    static constexpr int lost = 0;  // row of a cell scrolled off the viewport

    bool go_to(std::size_t index) {
        const CursorPosition cell = cells_[index];
        if (cell.row == lost) return false;
        screen_.locate(cell.row, cell.column);
        return true;
    }

    // put_char at the cursor for a cell not drawn before, following its
    // pending wrap and any scroll that wrap causes.
    void put_new(std::uint8_t code) {
        const CursorPosition at = screen_.cursor_position();
        if (at.column > screen_columns && (at.row == screen_rows || at.row == screen_.view_bottom())) {
            follow_scroll();
        }
        screen_.put_char(code);
        const CursorPosition after = screen_.cursor_position();
        cells_.push_back({after.row, after.column - 1});
    }

    void follow_scroll() {
        const int top = screen_.view_top();
        const int bottom = screen_.view_bottom();
        for (CursorPosition& cell : cells_) {
            if (cell.row < top || cell.row > bottom) continue;
            cell.row = cell.row == top ? lost : cell.row - 1;
        }
    }

    TextScreen& screen_;
    std::vector<CursorPosition> cells_;
    std::size_t shown_ = 0;  // characters the screen shows now
};

KeyString next_line_key(Console& console) {
    try {
        return console.next_key();
    } catch (const InputEnded&) {
        console.hide_cursor_mark();
        throw RunFailure("edit_line: input ended");
    }
}

}  // namespace

std::string edit_line(Console& console) { return edit_line(console, line_limit); }

std::string edit_line(Console& console, std::size_t limit) {
    TextScreen& screen = console.screen();
    LineBuffer line;
    line.limit = std::min(limit, line_limit);
    LineEcho echo(screen);
    for (;;) {
        console.set_cursor_mark({true, line.insert, echo.mark_position()});
        const KeyString key = next_line_key(console);
        const KeyEffect effect = apply_key(line, key);
        switch (effect.kind) {
        case KeyEffect::Kind::changed:
            echo.redraw(line.text, effect.first_changed);
            echo.place_cursor(line.text, line.cursor);
            break;
        case KeyEffect::Kind::moved:
            echo.place_cursor(line.text, line.cursor);
            break;
        case KeyEffect::Kind::beep:
            console.bell();
            break;
        case KeyEffect::Kind::none:
            break;
        case KeyEffect::Kind::enter:
            echo.place_cursor(line.text, line.text.size());
            console.hide_cursor_mark();
            return line.text;
        case KeyEffect::Kind::brk:
            echo.place_cursor(line.text, line.text.size());
            console.queue().clear();
            screen.put_text("*Break*");
            console.hide_cursor_mark();
            console.present();
            throw ProgramBreak{};
        }
    }
}

}  // namespace noimd::console
