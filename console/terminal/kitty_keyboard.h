#pragma once
// The kitty keyboard protocol, the one way a terminal reports Shift, Ctrl or
// Alt pressed alone. Its support is asked once at start-up, inside the
// alternate screen: the flags query, then a primary device attributes query
// that every terminal answers. The flags answer coming first means support;
// the attributes answer alone means none. The answers arrive among the keys
// and are taken from them wherever they come. Where it is supported, the flags
// are pushed for the any-key wait only (inside the alternate screen, so that
// leaving it drops them even after a crash).
#include <cstdint>
#include <string_view>

#include "console/terminal/key_decoder.h"

namespace noimd::terminal {

class KittyKeyboard {
public:
    static constexpr std::string_view detection_query = "\x1b[?u\x1b[c";
    // Disambiguate (1), report all keys (8), with their text (16): modifier
    // presses become visible and typed keys still carry their characters.
    static constexpr std::string_view push = "\x1b[>25u";
    static constexpr std::string_view pop = "\x1b[<u";
    // How long after asking the answers are awaited before the program goes
    // on without (the first frame does not wait for them; the first any-key
    // wait does, for what is left of this time).
    static constexpr std::int64_t answer_wait_ms = 300;

    void asked() { state_ = State::asked; }
    // Decoded input that may answer the query.
    void note(const DecodedInput& input) {
        if (input.kind == DecodedInput::Kind::kitty_flags && state_ == State::asked) flags_seen_ = true;
        if (input.kind == DecodedInput::Kind::device_attributes) {
            if (state_ == State::asked) state_ = flags_seen_ ? State::supported : State::unsupported;
            answer_outstanding_ = false;
        }
    }
    // No attributes answer in time: carry on without the protocol. A late
    // answer is still read (and swallowed by the decoder) but changes nothing.
    void give_up() {
        if (state_ == State::asked) state_ = State::unsupported;
    }

    bool deciding() const { return state_ == State::asked; }
    bool supported() const { return state_ == State::supported; }
    // The attributes answer is still on its way: it must not be left for the
    // shell to read after the program ends.
    bool answer_outstanding() const { return state_ != State::not_asked && answer_outstanding_; }

private:
    enum class State { not_asked, asked, supported, unsupported };
    State state_ = State::not_asked;
    bool flags_seen_ = false;
    bool answer_outstanding_ = true;
};

}  // namespace noimd::terminal
