#pragma once
// The console the program core talks to: the cell screen, the key queue and
// the bell. A backend (the real terminal, or a script in tests) renders the
// screen and fills the queue; the core never sees the terminal itself.
#include <deque>

#include "console/keys.h"
#include "console/text_screen.h"

namespace noimd::console {

// Where the line editor wants the input cursor shown while it waits for a key.
struct CursorMark {
    bool shown = false;
    bool insert = false;  // false: overwrite mode
    CursorPosition position{};
    bool operator==(const CursorMark&) const = default;
};

using KeyQueue = std::deque<KeyPress>;

class ConsoleBackend {
public:
    virtual ~ConsoleBackend() = default;
    // Make everything drawn so far visible, with the cursor mark as given.
    // Called before every wait for input.
    virtual void present(const TextScreen& screen, const CursorMark& mark) = 0;
    // Block until at least one key press has been added to `queue` (type-ahead
    // may add several). Returns false when the input has ended.
    virtual bool await_keys(KeyQueue& queue) = 0;
    // Block until a key goes down after this call began; input typed before
    // does not end the wait. Key presses produced on the way are appended to
    // `queue` (a modifier alone may produce none). Returns false when the
    // input has ended.
    virtual bool await_key_down(KeyQueue& queue) = 0;
    virtual void bell() = 0;
};

class Console {
public:
    explicit Console(ConsoleBackend& backend) : backend_(backend) {}

    TextScreen& screen() { return screen_; }
    const TextScreen& screen() const { return screen_; }
    KeyQueue& queue() { return queue_; }

    // The oldest queued key, or the empty string; never waits.
    KeyString read_key();
    // The oldest queued key; when none is queued, presents the screen and
    // blocks until one arrives. Throws InputEnded when input is exhausted.
    KeyString next_key();
    // Presents the screen and blocks until a key goes down after this call;
    // removes nothing from the queue. Throws InputEnded when input is exhausted.
    void wait_key();
    void bell() { backend_.bell(); }
    // Presents the screen now (e.g. before the program ends).
    void present() { backend_.present(screen_, mark_); }

    // The line editor shows its cursor mark only while it waits for a key.
    void set_cursor_mark(const CursorMark& mark) { mark_ = mark; }
    void hide_cursor_mark() { mark_.shown = false; }

private:
    ConsoleBackend& backend_;
    TextScreen screen_;
    KeyQueue queue_;
    CursorMark mark_;
};

}  // namespace noimd::console
