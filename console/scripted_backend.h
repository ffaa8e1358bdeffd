#pragma once
// A backend that plays a prepared list of key-down events and records what
// the program showed: lets tests drive the whole program without a terminal.
#include <deque>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace noimd::console {

namespace keys {
inline KeyPress ch(char c) { return KeyPress{static_cast<std::uint8_t>(c), 0}; }
inline KeyPress sc(std::uint8_t code) { return KeyPress{0, code}; }
inline const KeyPress F1 = sc(scan::f1), F7 = sc(65), Up = sc(scan::up), Down = sc(scan::down),
                      Left = sc(scan::left), Right = sc(scan::right), PgDn = sc(scan::pgdn),
                      PgUp = sc(scan::pgup), Home = sc(scan::home), End = sc(scan::end),
                      Ins = sc(scan::ins), Del = sc(scan::del), CtrlLeft = sc(scan::ctrl_left),
                      CtrlRight = sc(scan::ctrl_right), CtrlEnd = sc(scan::ctrl_end),
                      AltY = sc(21), Enter = ch(13), Esc = ch(27), Tab = ch(9),
                      Backspace = ch(8), CtrlU = ch(21), CtrlC = ch(3), Space = ch(' ');
}  // namespace keys

class ScriptedBackend : public ConsoleBackend {
public:
    // One key-down event producing one key press.
    ScriptedBackend& key(KeyPress key);
    // One key-down event per character.
    ScriptedBackend& text(std::string_view characters);
    // Several key presses arriving together (type-ahead): they are all queued
    // by one wait.
    ScriptedBackend& burst(const std::vector<KeyPress>& keys);
    // A key-down that produces no key press (Shift, Ctrl or Alt alone).
    ScriptedBackend& modifier();

    void present(const TextScreen& screen, const CursorMark& mark) override;
    bool await_keys(KeyQueue& queue) override;
    bool await_key_down(KeyQueue& queue) override;
    void bell() override { ++bells_; }

    int bells() const { return bells_; }
    bool events_left() const { return !events_.empty(); }
    // The screen and cursor mark as last presented.
    const TextScreen& shown() const { return shown_; }
    const CursorMark& shown_mark() const { return shown_mark_; }

private:
    std::deque<std::vector<KeyPress>> events_;
    TextScreen shown_;
    CursorMark shown_mark_;
    int bells_ = 0;
};

}  // namespace noimd::console
