#pragma once
// What the terminal in front of us can do, decided once at start-up from the
// terminfo entry and a few environment variables (TERM, COLORTERM, STY).
#include <string>

namespace noimd::terminal {

enum class ColorMode {
    direct_rgb,  // 24-bit SGR 38;2;r;g;b
    indexed256,  // the 6x6x6 cube and the grey ramp (16..255)
    basic16,     // the eight ANSI colours and their bright forms
};

enum class CursorShapes {
    decscusr,       // CSI n SP q
    linux_console,  // CSI ? n c
    none,           // only visible or hidden
};

struct TerminalProfile {
    ColorMode color_mode = ColorMode::indexed256;
    // Erasing (EL, ED) fills with the current background colour.
    bool erase_fills_background = true;
    CursorShapes cursor_shapes = CursorShapes::decscusr;
    // The Linux virtual console: no alternate screen, backgrounds 40-47 only.
    bool linux_console = false;

    // An xterm-256color-like terminal, for an unknown TERM or redirected output.
    static TerminalProfile built_in();
};

// The facts the colour choice rests on.
struct ColorFacts {
    std::string term;       // TERM, may be empty
    std::string colorterm;  // COLORTERM, may be empty
    bool inside_screen = false;  // STY is set: GNU screen garbles 24-bit SGR
    bool terminfo_rgb = false;   // RGB or Tc flag, or a setrgbf string
    int terminfo_colors = -1;    // terminfo "colors", -1 when unknown
};

ColorMode choose_color_mode(const ColorFacts& facts);

struct ProfileResult {
    TerminalProfile profile;
    // Set when the terminal cannot hold the screen at all (TERM=dumb): the
    // message to print before giving up.
    std::string refusal;
    // setupterm() found the entry: its key strings can be read.
    bool terminfo_loaded = false;
};

// Reads terminfo for TERM (setupterm on `fd`) and the environment. An unset
// or unknown TERM gives the built-in profile with the colour mode that
// COLORTERM and STY allow. Afterwards tigetstr() answers for this terminal.
ProfileResult detect_profile(int fd);

}  // namespace noimd::terminal
