#pragma once
// The key strings of the current terminfo entry, for terminals whose keys
// the general grammar of the decoder does not know.

namespace noimd::terminal {

class KeyDecoder;

// Adds the function, cursor and editing keys of the terminfo entry set up
// by setupterm() to `decoder`. Keys the entry lacks are left out.
void add_terminfo_key_strings(KeyDecoder& decoder);

}  // namespace noimd::terminal
