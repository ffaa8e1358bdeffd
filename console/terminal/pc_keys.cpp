/*
 * Turns keys already recognised in the terminal's input into the key presses a PC keyboard would
 * give. Cursor and function keys go through a table of scan codes, while characters go through the
 * Alt, Ctrl or code page 437 rules. Where a key has no PC equivalent the result is an empty
 * optional, which the decoder reports as a silent key instead of dropping it. The functions keep
 * no state, so they can be called in any order.
 */
#include "console/terminal/pc_keys.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "console/cp437.h"

namespace noimd::terminal::pc_keys {

using console::KeyPress;
using console::unicode_to_cp437;

// The wire value is one more than the modifier mask, so 5 gives mask 4. An absent parameter
// arrives as -1 and means no modifiers. The final mask drops other bits, such as the lock keys the
// kitty protocol adds.
int modifier_bits(long parameter) {
    if (parameter < 1) return 0;
    return static_cast<int>((parameter - 1) & (shift_bit | alt_bit | ctrl_bit));
}

namespace {

// One row per key, found by position: rows must stay in the order of Named's values.
struct PcCodes {
    std::uint8_t plain, shift, ctrl, alt;
};

// The PC scan codes of the enhanced keyboard. Shift leaves the cursor block
// as it is.
constexpr std::array<PcCodes, 22> pc_codes = {{
    {console::KEY_F1, 84, 94, 104},
    {console::KEY_F2, 85, 95, 105},
    {console::KEY_F3, 86, 96, 106},
    {console::KEY_F4, 87, 97, 107},
    {console::KEY_F5, 88, 98, 108},
    {console::KEY_F6, 89, 99, 109},
    {console::KEY_F7, 90, 100, 110},
    {console::KEY_F8, 91, 101, 111},
    {console::KEY_F9, 92, 102, 112},
    {console::KEY_F10, 93, 103, 113},
    {console::KEY_F11, 135, 137, 139},
    {console::KEY_F12, 136, 138, 140},
    {console::KEY_UP, console::KEY_UP, 141, 152},
    {console::KEY_DOWN, console::KEY_DOWN, 145, 160},
    {console::KEY_LEFT, console::KEY_LEFT, console::KEY_CTRL_LEFT, 155},
    {console::KEY_RIGHT, console::KEY_RIGHT, console::KEY_CTRL_RIGHT, 157},
    {console::KEY_HOME, console::KEY_HOME, console::KEY_CTRL_HOME, 151},
    {console::KEY_END, console::KEY_END, console::KEY_CTRL_END, 159},
    {console::KEY_PGUP, console::KEY_PGUP, 132, 153},
    {console::KEY_PGDN, console::KEY_PGDN, console::KEY_CTRL_PGDN, 161},
    {console::KEY_INS, console::KEY_INS, 146, 162},
    {console::KEY_DEL, console::KEY_DEL, 147, 163},
}};

}  // namespace

// Only one modifier can pick the code, Ctrl before Alt before Shift: Ctrl+Shift+F1 gives 94, the
// same as Ctrl+F1.
KeyPress named_key(Named name, int mods) {
    const PcCodes& codes = pc_codes[static_cast<std::size_t>(name)];
    if (mods & ctrl_bit) return no_character(codes.ctrl);
    if (mods & alt_bit) return no_character(codes.alt);
    if (mods & shift_bit) return no_character(codes.shift);
    return no_character(codes.plain);
}

// The index counts from 0 for F1 and is not range-checked; callers pass 0 to 11. F1 to F12 must be
// consecutive in Named.
Named function_key(int index) { return static_cast<Named>(static_cast<int>(Named::f1) + index); }

std::optional<KeyPress> alt_key(char32_t c) {
    static constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    // Scan code of each row's first letter; the rest follow in keyboard order, so 'd', third in
    // its row, gives 30 + 2 = 32.
    static constexpr std::uint8_t row_starts[] = {16, 30, 44};
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    for (std::size_t row = 0; row < 3; ++row) {
        // Without the range test the narrowing cast could turn a non-ASCII character into a
        // letter: U+0171 would become 'q'.
        const std::size_t at = c < 0x80 ? rows[row].find(static_cast<char>(c)) : std::string_view::npos;
        if (at != std::string_view::npos) return no_character(static_cast<std::uint8_t>(row_starts[row] + at));
    }
    if (c >= '1' && c <= '9') return no_character(static_cast<std::uint8_t>(120 + (c - '1')));
    if (c == '0') return no_character(129);
    if (c == '-') return no_character(130);
    if (c == '=') return no_character(131);
    return std::nullopt;
}

std::optional<KeyPress> control_key(std::uint8_t byte) {
    // A zero byte yields no key press, so the decoder reports a silent key.
    if (byte == 0) return std::nullopt;
    if (byte == 0x7F) return character(console::KEY_BACKSPACE);
    return character(byte);
}

std::optional<KeyPress> typed(char32_t c) {
    // Control codes skip the code page lookup and keep their own value, apart from 0 and 0x7F.
    if (c < 0x20 || c == 0x7F) return control_key(static_cast<std::uint8_t>(c));
    const int code = unicode_to_cp437(c);
    if (code <= 0) return std::nullopt;
    return character(static_cast<std::uint8_t>(code));
}

std::optional<KeyPress> character_key(char32_t c, int mods) {
    // These keys are settled before the general Ctrl and Alt rules, which would otherwise find no
    // code for Ctrl+Enter or Alt+Backspace.
    switch (c) {
    case console::KEY_ESC: return character(console::KEY_ESC);
    case console::KEY_ENTER:
        return (mods & alt_bit) ? no_character(console::KEY_ALT_ENTER) : character(console::KEY_ENTER);
    case console::KEY_TAB:
        if (mods & shift_bit) return no_character(console::KEY_SHIFT_TAB);
        if (mods & (ctrl_bit | alt_bit)) return std::nullopt;
        return character(console::KEY_TAB);
    case console::KEY_BACKSPACE:
    case 127:
        return (mods & alt_bit) ? no_character(console::KEY_ALT_BACKSPACE) : character(console::KEY_BACKSPACE);
    default: break;
    }
    // Tested before Alt, so Ctrl+Alt+C gives 3, just as Ctrl+C does.
    if (mods & ctrl_bit) {
        if (c >= 'a' && c <= 'z') return character(static_cast<std::uint8_t>(c - 'a' + 1));
        if (c >= 'A' && c <= 'Z') return character(static_cast<std::uint8_t>(c - 'A' + 1));
        switch (c) {
        case '[':
        case '\\':
        case ']':
        case '^':
        case '_': return character(console::ctrl(static_cast<char>(c)));
        case '/': return character(console::ctrl('_'));
        default: return std::nullopt;
        }
    }
    if (mods & alt_bit) return alt_key(c);
    // Reached when no shifted form came with the key. Only ASCII letters can be raised without
    // knowing the layout; Shift+1 stays '1'.
    if ((mods & shift_bit) && c >= 'a' && c <= 'z') c -= 'a' - 'A';
    return typed(c);
}

}  // namespace noimd::terminal::pc_keys
