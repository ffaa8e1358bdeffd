#pragma once
// Terminal input bytes to key presses, for every terminal family at once
// (xterm and its kin, tmux and screen, rxvt, the Linux console), plus the
// key strings of the current terminfo entry. Pure: bytes and the time they
// arrived go in, decoded input comes out; no clock, no I/O.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/keys.h"

namespace noimd::terminal {

struct DecodedInput {
    enum class Kind {
        key,             // a key press: `key` holds it
        modifier_down,   // a modifier or lock key alone went down (kitty protocol)
        silent_key,      // a key went down that gives no key press (no PC code)
        kitty_flags,     // answer to the kitty keyboard query (CSI ? flags u)
        device_attributes,  // primary device attributes answer (CSI ? ... c)
        mode_report,     // answer to a private mode request (CSI ? mode ; setting $ y)
    };
    Kind kind = Kind::key;
    console::KeyPress key{};
    // For mode_report: the mode asked about and its setting (0 not known,
    // 1 set, 2 reset, 3 set for good, 4 reset for good).
    int mode = 0;
    int setting = 0;
    bool operator==(const DecodedInput&) const = default;
};

class KeyDecoder {
public:
    // utf8: typed text arrives as UTF-8; otherwise bytes are Latin-1.
    explicit KeyDecoder(bool utf8 = true);

    // A terminal-specific sequence (from terminfo) that means `key`. Where
    // it and the general grammar both match, the longer match wins; on a
    // tie the added sequence does.
    void add_sequence(std::string bytes, console::KeyPress key);

    // Bytes read at `now_ms`; returns what they complete. An incomplete
    // sequence (a lone ESC above all) is held back. Bytes held past their
    // deadline are decided first, as expire() would have.
    std::vector<DecodedInput> feed(std::string_view bytes, std::int64_t now_ms);
    // The time at which held-back bytes should be decided if nothing more
    // arrives (about 40 ms after the last byte), or -1 when nothing is held.
    std::int64_t deadline_ms() const;
    // No byte came by the deadline: a lone ESC becomes Esc, an incomplete
    // sequence is dropped.
    std::vector<DecodedInput> expire(std::int64_t now_ms);

    static constexpr std::int64_t escape_delay_ms = 40;

private:
    struct Impl;
    bool utf8_;
    std::string pending_;              // bytes that may still grow into a sequence
    std::int64_t pending_since_ = -1;  // arrival of the last of them
    std::vector<std::pair<std::string, console::KeyPress>> extra_;
};

}  // namespace noimd::terminal
