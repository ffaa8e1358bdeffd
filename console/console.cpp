/*
 * Hands out queued keys oldest first, presenting the screen with its cursor mark before each
 * blocking wait and turning the backend's end of input into InputEnded.
 */
#include "console/console.h"

namespace noimd::console {

KeyString Console::read_key() {
    if (queue_.empty()) return {};
    KeyPress key = queue_.front();
    queue_.pop_front();
    return key_string(key);
}

KeyString Console::next_key() {
    while (queue_.empty()) {
        backend_.present(screen_, mark_);
        if (!backend_.await_keys(queue_)) throw InputEnded{};
    }
    return read_key();
}

void Console::wait_key() {
    backend_.present(screen_, mark_);
    if (!backend_.await_key_down(queue_)) throw InputEnded{};
}

}  // namespace noimd::console
