#include "console/terminal/terminal_profile.h"

#include <term.h>

#include <cstdlib>
#include <string_view>

namespace noimd::terminal {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool has_string(const char* capability) {
    const char* value = tigetstr(capability);
    return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
}
bool has_flag(const char* capability) { return tigetflag(capability) > 0; }

// Families whose terminals (or whose hosts, for tmux and screen) take
// DECSCUSR even where the terminfo entry has no Ss string.
bool takes_decscusr(std::string_view term) {
    for (std::string_view family : {"xterm", "tmux", "screen", "rxvt", "vte", "gnome", "konsole", "kitty",
                                    "alacritty", "foot", "wezterm", "st-", "mintty", "iterm", "contour"})
        if (starts_with(term, family)) return true;
    return false;
}

}  // namespace

TerminalProfile TerminalProfile::built_in() { return TerminalProfile{}; }

ColorMode choose_color_mode(const ColorFacts& facts) {
    // The Linux console's 24-bit and 256-colour support is partial and varies
    // with the kernel; its 16 colours always work.
    if (facts.term == "linux") return ColorMode::basic16;
    const bool claims_rgb = facts.colorterm == "truecolor" || facts.colorterm == "24bit" || facts.terminfo_rgb ||
                            ends_with(facts.term, "-direct");
    if (claims_rgb) return facts.inside_screen ? ColorMode::indexed256 : ColorMode::direct_rgb;
    if (facts.terminfo_colors >= 256) return ColorMode::indexed256;
    return ColorMode::basic16;
}

ProfileResult detect_profile(int fd) {
    ProfileResult result;
    ColorFacts facts;
    facts.term = environment("TERM");
    facts.colorterm = environment("COLORTERM");
    facts.inside_screen = !environment("STY").empty();

    int error = 0;
    // A second detection in one process (the tests try several terminals)
    // replaces the entry loaded before instead of leaking it.
    if (cur_term != nullptr) del_curterm(cur_term);
    const bool known = !facts.term.empty() && setupterm(facts.term.c_str(), fd, &error) == 0 && error == 1;
    if (!known) {
        // Unknown to terminfo: behave as an xterm-256color would.
        facts.terminfo_colors = 256;
        result.profile = TerminalProfile::built_in();
        result.profile.color_mode = choose_color_mode(facts);
        return result;
    }
    if (!has_string("cup")) {
        result.refusal = "noimd: this terminal (TERM=" + facts.term + ") cannot address the cursor";
        return result;
    }
    result.terminfo_loaded = true;
    facts.terminfo_rgb = has_flag("RGB") || has_flag("Tc") || has_string("setrgbf");
    facts.terminfo_colors = tigetnum("colors");

    TerminalProfile& profile = result.profile;
    profile.color_mode = choose_color_mode(facts);
    profile.erase_fills_background = has_flag("bce");
    profile.linux_console = facts.term == "linux" || starts_with(facts.term, "linux-");
    if (profile.linux_console)
        profile.cursor_shapes = CursorShapes::linux_console;
    else if (has_string("Ss") || takes_decscusr(facts.term))
        profile.cursor_shapes = CursorShapes::decscusr;
    else
        profile.cursor_shapes = CursorShapes::none;
    return result;
}

}  // namespace noimd::terminal
