/*
 * Plays queued key events back to a console program, one event per successful wait, and keeps a
 * copy of the last screen presented. Both waits return false once the queue is empty, so a script
 * has to hold enough keys to end the program.
 */
#include "testsupport/scripted_backend.h"

namespace noimd::console {

ScriptedBackend& ScriptedBackend::key(KeyPress key) {
    events_.push_back({key});
    return *this;
}

ScriptedBackend& ScriptedBackend::text(std::string_view characters) {
    for (char c : characters) key(keys::ch(c));
    return *this;
}

ScriptedBackend& ScriptedBackend::burst(const std::vector<KeyPress>& keys) {
    events_.push_back(keys);
    return *this;
}

// An empty event stands for the modifier: await_keys() skips it, while await_key_down() consumes
// it and returns true with nothing queued.
ScriptedBackend& ScriptedBackend::modifier() {
    events_.push_back({});
    return *this;
}

void ScriptedBackend::present(const TextScreen& screen, const CursorMark& mark) {
    shown_ = screen;
    shown_mark_ = mark;
}

bool ScriptedBackend::await_keys(KeyQueue& queue) {
    // A modifier alone queues nothing; a key loop just waits on.
    while (!events_.empty()) {
        std::vector<KeyPress> event = events_.front();
        events_.pop_front();
        if (event.empty()) continue;
        queue.insert(queue.end(), event.begin(), event.end());
        return true;
    }
    return false;
}

bool ScriptedBackend::await_key_down(KeyQueue& queue) {
    if (events_.empty()) return false;
    std::vector<KeyPress> event = events_.front();
    events_.pop_front();
    queue.insert(queue.end(), event.begin(), event.end());
    return true;
}

}  // namespace noimd::console
