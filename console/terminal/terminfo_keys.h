#pragma once
// The key strings of the current terminfo entry, for terminals whose keys
// the general grammar of the key decoder does not know.
#include <functional>

namespace noimd::terminal {

class KeyDecoder;

// The string value of a terminfo capability by name, or null when the entry
// has none.
using CapabilityLookup = std::function<const char*(const char* name)>;

// Adds the key strings `lookup` finds for the function, cursor and editing
// keys. Strings that do not start with ESC are left out.
void add_key_strings(KeyDecoder& decoder, const CapabilityLookup& lookup);

// add_key_strings over the entry set up by setupterm().
void add_terminfo_key_strings(KeyDecoder& decoder);

}  // namespace noimd::terminal
