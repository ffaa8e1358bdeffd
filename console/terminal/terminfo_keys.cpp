#include "console/terminal/terminfo_keys.h"

#include <array>

#include "console/terminal/key_decoder.h"

namespace noimd::terminal {
namespace {

struct Capability {
    const char* name;
    console::KeyPress key;
};

constexpr console::KeyPress pc(std::uint8_t scan) { return {0, scan}; }

constexpr std::array<Capability, 28> capabilities = {{
    {"kf1", pc(59)},  {"kf2", pc(60)},  {"kf3", pc(61)},  {"kf4", pc(62)},
    {"kf5", pc(63)},  {"kf6", pc(64)},  {"kf7", pc(65)},  {"kf8", pc(66)},
    {"kf9", pc(67)},  {"kf10", pc(68)}, {"kf11", pc(console::scan::f11)}, {"kf12", pc(console::scan::f12)},
    {"kcuu1", pc(console::scan::up)},    {"kcud1", pc(console::scan::down)},
    {"kcub1", pc(console::scan::left)},  {"kcuf1", pc(console::scan::right)},
    {"khome", pc(console::scan::home)},  {"kend", pc(console::scan::end)},
    {"kpp", pc(console::scan::pgup)},    {"knp", pc(console::scan::pgdn)},
    {"kich1", pc(console::scan::ins)},   {"kdch1", pc(console::scan::del)},
    {"kcbt", pc(console::scan::shift_tab)},
    // Extended capabilities (ncurses user-defined names) for the Ctrl forms.
    {"kLFT5", pc(console::scan::ctrl_left)}, {"kRIT5", pc(console::scan::ctrl_right)},
    {"kEND5", pc(console::scan::ctrl_end)},  {"kHOM5", pc(console::scan::ctrl_home)},
    {"kNXT5", pc(console::scan::ctrl_pgdn)},
}};

const char* terminfo_string(const char* name);

}  // namespace

void add_key_strings(KeyDecoder& decoder, const CapabilityLookup& lookup) {
    for (const Capability& capability : capabilities) {
        const char* value = lookup(capability.name);
        // Only escape sequences: an entry that names a plain control byte
        // (^H for Left, ^J for Down on old terminals) would take that byte
        // from Backspace or Ctrl+J.
        if (value == nullptr || value[0] != '\x1b' || value[1] == '\0') continue;
        decoder.add_sequence(value, capability.key);
    }
}

void add_terminfo_key_strings(KeyDecoder& decoder) { add_key_strings(decoder, terminfo_string); }

}  // namespace noimd::terminal

// Last, and after everything above: term.h defines macros with everyday
// names (lines, columns, bell, tab, ...).
#include <term.h>

namespace noimd::terminal {
namespace {

const char* terminfo_string(const char* name) {
    char* value = tigetstr(const_cast<char*>(name));
    // (char*)-1: not a string capability; null: absent from the entry.
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
    return value;
}

}  // namespace
}  // namespace noimd::terminal
