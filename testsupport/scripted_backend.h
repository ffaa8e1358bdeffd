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
inline KeyPress ch(KeyCode code) { return KeyPress{code, 0}; }
inline KeyPress sc(std::uint8_t code) { return KeyPress{0, code}; }
inline const KeyPress F1 = sc(KEY_F1), F7 = sc(KEY_F7), Up = sc(KEY_UP), Down = sc(KEY_DOWN),
                      Left = sc(KEY_LEFT), Right = sc(KEY_RIGHT), PgDn = sc(KEY_PGDN),
                      PgUp = sc(KEY_PGUP), Home = sc(KEY_HOME), End = sc(KEY_END),
                      Ins = sc(KEY_INS), Del = sc(KEY_DEL), CtrlLeft = sc(KEY_CTRL_LEFT),
                      CtrlRight = sc(KEY_CTRL_RIGHT), CtrlEnd = sc(KEY_CTRL_END),
                      AltY = sc(KEY_BLANK), Enter = ch(KEY_ENTER), Esc = ch(KEY_ESC), Tab = ch(KEY_TAB),
                      Backspace = ch(KEY_BACKSPACE), CtrlU = ch(KEY_BLANK), CtrlC = ch(KEY_BREAK), Space = ch(' ');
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
