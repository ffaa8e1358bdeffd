#pragma once
// Key presses as the program sees them: a character code (1..255 in code page
// 437), or character code 0 with a PC scan code for keys without a character.
#include <cstdint>
#include <string>

namespace noimd::console {

struct KeyPress {
    std::uint8_t character = 0;
    std::uint8_t scan = 0;
    bool operator==(const KeyPress&) const = default;
};

// Length 0: no key; 1: the character code; 2: NUL then the scan code.
using KeyString = std::string;

enum KeyCode : std::uint8_t {
    KEY_TAB = 9,
    KEY_ENTER = 13,
    KEY_BLANK = 21,  // Ctrl+U, Alt+Y
    KEY_ESC = 27,
    KEY_F1 = 59,
    KEY_F2 = 60,
    KEY_F7 = 65,
    KEY_UP = 72,
    KEY_LEFT = 75,
    KEY_RIGHT = 77,
    KEY_DOWN = 80,
    KEY_PGDN = 81,
};

// PC scan codes the backends deliver for keys without a character.
namespace scan {
inline constexpr std::uint8_t shift_tab = 15;
inline constexpr std::uint8_t f1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t f10 = 68;
inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t up = 72;
inline constexpr std::uint8_t pgup = 73;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t down = 80;
inline constexpr std::uint8_t pgdn = 81;
inline constexpr std::uint8_t ins = 82;
inline constexpr std::uint8_t del = 83;
inline constexpr std::uint8_t ctrl_left = 115;
inline constexpr std::uint8_t ctrl_right = 116;
inline constexpr std::uint8_t ctrl_end = 117;
inline constexpr std::uint8_t ctrl_pgdn = 118;
inline constexpr std::uint8_t ctrl_home = 119;
inline constexpr std::uint8_t f11 = 133;
inline constexpr std::uint8_t f12 = 134;
}  // namespace scan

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
