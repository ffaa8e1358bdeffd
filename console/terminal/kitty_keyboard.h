#pragma once
// The kitty keyboard protocol, the one way a terminal reports Shift, Ctrl or
// Alt pressed alone. Its place in the lifecycle is fixed here: the query at
// start-up, the decoder's answer, and a push of the flags around the
// any-key wait (pushed only inside the alternate screen, so leaving it drops
// them even after a crash). Not switched on yet: the query is empty, so the
// protocol is never found and nothing is ever pushed.
#include <string>

#include "console/terminal/key_decoder.h"

namespace noimd::terminal {

class KittyKeyboard {
public:
    // Sent once after entering the alternate screen.
    std::string detection_query() const { return {}; }
    // Decoded input that answers the query.
    void note(const DecodedInput& input) {
        if (input.kind == DecodedInput::Kind::kitty_flags) answered_ = true;
    }
    bool supported() const { return answered_; }
    // Around await_key_down: bytes to send before and after the wait.
    std::string push_for_key_down() const { return {}; }
    std::string pop_after_key_down() const { return {}; }

private:
    bool answered_ = false;
};

}  // namespace noimd::terminal
