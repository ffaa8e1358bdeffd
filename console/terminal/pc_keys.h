#pragma once
// What the keys mean on the PC keyboard: the character code or NUL and scan
// code a key gives with and without Shift, Ctrl and Alt. The key decoder
// finds which key a terminal sent; these tables say what the program gets.
#include <cstdint>
#include <optional>

#include "console/keys.h"

namespace noimd::terminal::pc_keys {

inline console::KeyPress character(std::uint8_t code) { return {code, 0}; }
inline console::KeyPress no_character(std::uint8_t scan) { return {0, scan}; }

// Modifier bits as terminals send them, after subtracting 1 from the
// parameter. Higher bits (Meta, Super, Hyper, Caps Lock, Num Lock) have no
// PC counterpart and are masked off.
inline constexpr int shift_bit = 1;
inline constexpr int alt_bit = 2;
inline constexpr int ctrl_bit = 4;

// The modifier bits of a sequence's modifier parameter (absent: none).
int modifier_bits(long parameter);

// The keys of the PC keyboard that have no character, in table order.
enum class Named { f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
                   up, down, left, right, home, end, pgup, pgdn, ins, del };

// A named key with modifiers. Ctrl outranks Alt, Alt outranks Shift:
// Ctrl+Shift+Left is Ctrl+Left.
console::KeyPress named_key(Named name, int mods);
// F1 for index 0, up to F12 for 11.
Named function_key(int index);

// Alt with a letter or a digit row key: NUL and the key's PC scan code. Other
// Alt chords have no PC code the program could use and give no key.
std::optional<console::KeyPress> alt_key(char32_t c);
// A control byte typed on its own. DEL and ^H are both Backspace; NUL
// (Ctrl+Space) has no code of its own on the PC keyboard and is dropped.
std::optional<console::KeyPress> control_key(std::uint8_t byte);
// A typed character as code page 437; none for characters it lacks.
std::optional<console::KeyPress> typed(char32_t c);
// A key given as its character and modifiers (kitty protocol, xterm's
// modifyOtherKeys). `c` is the unshifted key.
std::optional<console::KeyPress> character_key(char32_t c, int mods);

}  // namespace noimd::terminal::pc_keys
