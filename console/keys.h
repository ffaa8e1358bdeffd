#pragma once
// Key presses as the program sees them: a character code (1..255 in code page
// 437), or character code 0 with a PC scan code for keys without a character.
#include <cstdint>
#include <string>
#include <string_view>

namespace noimd::console {

struct KeyPress {
    std::uint8_t character = 0;
    std::uint8_t scan = 0;
    bool operator==(const KeyPress&) const = default;
};

// Length 0: no key; 1: the character code; 2: NUL then the scan code.
using KeyString = std::string;

// Key codes, each named once: the last byte of a key string. Character codes
// stand alone; PC scan codes follow a NUL. The two ranges overlap (15 is
// Ctrl+O typed and Shift+Tab after NUL), which is why key_is tests the last
// byte only where the program means both, as F1 and ";" alike.
enum KeyCode : std::uint8_t {
    // Character codes.
    KEY_BREAK = 3,       // Ctrl+C
    KEY_BACKSPACE = 8,
    KEY_TAB = 9,
    KEY_LINE_FEED = 10,  // Ctrl+J
    KEY_ENTER = 13,
    KEY_BLANK = 21,      // Ctrl+U; after NUL, Alt+Y
    KEY_ESC = 27,
    // PC scan codes of keys without a character.
    KEY_ALT_BACKSPACE = 14,
    KEY_SHIFT_TAB = 15,
    KEY_ALT_ENTER = 28,
    KEY_F1 = 59,
    KEY_F2 = 60,
    KEY_F3 = 61,
    KEY_F4 = 62,
    KEY_F5 = 63,
    KEY_F6 = 64,
    KEY_F7 = 65,
    KEY_F8 = 66,
    KEY_F9 = 67,
    KEY_F10 = 68,
    KEY_HOME = 71,
    KEY_UP = 72,
    KEY_PGUP = 73,
    KEY_LEFT = 75,
    KEY_RIGHT = 77,
    KEY_END = 79,
    KEY_DOWN = 80,
    KEY_PGDN = 81,
    KEY_INS = 82,
    KEY_DEL = 83,
    KEY_CTRL_LEFT = 115,
    KEY_CTRL_RIGHT = 116,
    KEY_CTRL_END = 117,
    KEY_CTRL_PGDN = 118,
    KEY_CTRL_HOME = 119,
    KEY_F11 = 133,
    KEY_F12 = 134,
};

// The character code Ctrl with `c` types: ctrl('B') is 2, ctrl(']') is 29.
constexpr std::uint8_t ctrl(char c) { return static_cast<std::uint8_t>(c & 0x1F); }

// A press with neither a character nor a scan code is a NUL byte of
// redirected input; it reads as the one-byte string holding that NUL.
inline KeyString key_string(KeyPress key) {
    if (key.character != 0 || key.scan == 0) return KeyString(1, static_cast<char>(key.character));
    return KeyString{'\0', static_cast<char>(key.scan)};
}

// True when the key string is not empty and its last byte is `code`: F1 and
// ";" alike, F7 and "A", Up and "H", Ctrl+U and Alt+Y, and so on.
inline bool key_is(const KeyString& key, int code) {
    return !key.empty() && static_cast<std::uint8_t>(key.back()) == code;
}

// The test of a key table's row: a code test (key_is, so F1 and ";" alike)
// or a whole-string test against one-character strings ("1i" matches exactly
// "1" or exactly "i"; never a two-byte key).
struct KeyTest {
    int code = -1;
    std::string_view characters{};

    bool matches(const KeyString& key) const {
        if (code >= 0) return key_is(key, code);
        if (key.size() != 1) return false;
        return characters.find(key.front()) != std::string_view::npos;
    }
};
constexpr KeyTest code_key(int key_code) { return KeyTest{key_code, {}}; }
constexpr KeyTest whole_key(std::string_view characters) { return KeyTest{-1, characters}; }

// Raised by Console::next_key when redirected input (or a test script) has
// no key left. A key loop ends the program with status 0 on it; the line
// editor turns it into RunFailure.
struct InputEnded {};

}  // namespace noimd::console

namespace noimd::console {
// Raised by the line editor on Ctrl+C once "*Break*" is shown: the program
// ends with status 0 without saving.
struct ProgramBreak {};
}  // namespace noimd::console
