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
    {"kf1", pc(console::KEY_F1)},   {"kf2", pc(console::KEY_F2)},
    {"kf3", pc(console::KEY_F3)},   {"kf4", pc(console::KEY_F4)},
    {"kf5", pc(console::KEY_F5)},   {"kf6", pc(console::KEY_F6)},
    {"kf7", pc(console::KEY_F7)},   {"kf8", pc(console::KEY_F8)},
    {"kf9", pc(console::KEY_F9)},   {"kf10", pc(console::KEY_F10)},
    {"kf11", pc(console::KEY_F11)},  {"kf12", pc(console::KEY_F12)},
    {"kcuu1", pc(console::KEY_UP)},    {"kcud1", pc(console::KEY_DOWN)},
    {"kcub1", pc(console::KEY_LEFT)},  {"kcuf1", pc(console::KEY_RIGHT)},
    {"khome", pc(console::KEY_HOME)},  {"kend", pc(console::KEY_END)},
    {"kpp", pc(console::KEY_PGUP)},    {"knp", pc(console::KEY_PGDN)},
    {"kich1", pc(console::KEY_INS)},   {"kdch1", pc(console::KEY_DEL)},
    {"kcbt", pc(console::KEY_SHIFT_TAB)},
    // Extended capabilities (ncurses user-defined names) for the Ctrl forms.
    {"kLFT5", pc(console::KEY_CTRL_LEFT)}, {"kRIT5", pc(console::KEY_CTRL_RIGHT)},
    {"kEND5", pc(console::KEY_CTRL_END)},  {"kHOM5", pc(console::KEY_CTRL_HOME)},
    {"kNXT5", pc(console::KEY_CTRL_PGDN)},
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
