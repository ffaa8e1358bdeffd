#include "console/terminal/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/glyphs.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/kitty_keyboard.h"
#include "console/terminal/renderer.h"
#include "console/terminal/signals.h"
#include "console/terminal/terminal_profile.h"
#include "console/terminal/terminal_session.h"
#include "console/terminal/terminfo_keys.h"
#include "console/write_all.h"

namespace noimd::terminal {

using console::GlyphTable;
using console::set_up_locale;
namespace {

std::int64_t now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

class TerminalBackend : public console::ConsoleBackend {
public:
    TerminalBackend(TerminalSession& session, Renderer& renderer, KeyDecoder& decoder, bool input_is_tty,
                    bool output_is_tty)
        : session_(session),
          renderer_(renderer),
          decoder_(decoder),
          input_is_tty_(input_is_tty),
          output_is_tty_(output_is_tty) {
        renderer_.set_sink([this](const std::string& piece) { send(piece); });
        update_size();
    }
    ~TerminalBackend() override { renderer_.set_sink(nullptr); }

    // The error of a write that failed for another reason than a hang-up
    // (a full disk, a pipe closed early), or 0.
    int write_error() const { return write_error_; }

    // Bytes that go out in front of the next write: at the start the enter
    // sequence and the start-up query, written with the first frame in one
    // write.
    void hold(std::string_view bytes) { held_ += bytes; }

    void present(const console::TextScreen& screen, const console::CursorMark& mark) override {
        last_screen_ = screen;
        last_mark_ = mark;
        send(renderer_.frame(screen, mark));
    }

    bool await_keys(console::KeyQueue& queue) override {
        const std::size_t before = queue.size();
        while (queue.size() == before) {
            if (!wait_for_input(queue, false)) return false;
        }
        return true;
    }

    // Redirected input has no key-down events of its own: the next byte is
    // the key that ends the wait, and it stays queued.
    bool await_key_down(console::KeyQueue& queue) override {
        if (!input_is_tty_) return await_keys(queue);
        // Whatever was read already, or still sits in the terminal's buffer,
        // was typed before the wait began: queue it, but let only newer
        // input end the wait. An Esc held back from then is decided as
        // typed before, too.
        if (!drain_waiting_input(queue)) return false;
        held_from_before_ = decoder_.deadline_ms() >= 0;
        key_went_down_ = false;
        // The wait needs the keyboard protocol decided; a key may end it
        // while the answer is still awaited.
        bool alive = settle_keyboard_protocol(queue);
        if (!alive || key_went_down_) return alive;
        const bool push = kitty_.supported();
        if (push) push_keyboard_flags();
        while (alive && !key_went_down_) alive = wait_for_input(queue, true);
        if (push) pop_keyboard_flags();
        return alive;
    }

    // Asks for the meta mode's setting and whether the terminal speaks the
    // kitty keyboard protocol. The answers come back among the keys and are
    // taken from them wherever they arrive; the first frame does not wait
    // for them. Only the any-key wait needs the protocol decided, and waits
    // for what is left of the answer's time (settle_keyboard_protocol).
    void ask_keyboard_protocol() {
        kitty_.asked();
        signals::set_answer_outstanding(true);
        // The device attributes query comes last: every terminal answers
        // it, and answers in the order asked.
        hold(session_.meta_mode_query());
        hold(KittyKeyboard::detection_query);
        decide_by_ms_ = now_ms() + KittyKeyboard::answer_wait_ms;
    }

    // Before the terminal is given back: an answer still owed is waited for
    // a moment and read, so that the shell does not get it. (Restoring
    // discards pending input as well while one is owed.)
    void finish() {
        // A run that drew nothing still entered and asked.
        if (!held_.empty()) send({});
        if (!kitty_.answer_outstanding()) return;
        const std::int64_t give_up_at = now_ms() + answer_wait_at_exit_ms;
        console::KeyQueue discarded;
        while (kitty_.answer_outstanding() && !input_ended_) {
            const std::int64_t left = give_up_at - now_ms();
            if (left <= 0) break;
            if (!wait_for_input(discarded, false, left)) break;
        }
    }

    void bell() override { send("\a"); }

private:
    static constexpr std::int64_t answer_wait_at_exit_ms = 100;

    // One round of waiting: blocks in poll() on the input and the self-pipe
    // (with a timeout only while the decoder holds back a lone ESC, or at
    // most `limit_ms` when given), then handles what woke it. False once the
    // input has ended.
    bool wait_for_input(console::KeyQueue& queue, bool counts_as_key_down, std::int64_t limit_ms = -1) {
        if (input_ended_) return false;
        if (!input_is_tty_ && next_byte_ < buffer_.size()) return hand_out_byte(queue);

        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals::wake_fd(), POLLIN, 0}};
        std::int64_t timeout = limit_ms;
        if (input_is_tty_ && decoder_.deadline_ms() >= 0) {
            const std::int64_t escape_left = std::max<std::int64_t>(0, decoder_.deadline_ms() - now_ms());
            timeout = timeout < 0 ? escape_left : std::min(timeout, escape_left);
        }
        const int ready = poll(fds, fds[1].fd >= 0 ? 2 : 1, static_cast<int>(timeout));
        if (ready < 0) return errno == EINTR || errno == EAGAIN;
        if (ready == 0) {
            take_decoded(decoder_.expire(now_ms()), queue, counts_as_key_down && !held_from_before_);
            if (decoder_.deadline_ms() < 0) held_from_before_ = false;
            return true;
        }
        if (fds[1].revents & POLLIN) handle_signals();
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            if (!read_input(queue, counts_as_key_down)) return false;
        }
        return !input_ended_;
    }

    bool read_input(console::KeyQueue& queue, bool counts_as_key_down) {
        char bytes[4096];
        const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
        if (got <= 0) {
            // End of file, or EIO after a hang-up: the input has ended. A
            // terminal that hung up takes the output with it; the end of
            // redirected input does not, and the last screen is still drawn.
            input_ended_ = true;
            if (input_is_tty_) output_lost_ = true;
            return false;
        }
        const std::string_view chunk(bytes, static_cast<std::size_t>(got));
        if (!input_is_tty_) {
            buffer_.assign(chunk);
            next_byte_ = 0;
            return hand_out_byte(queue);
        }
        held_from_before_ = false;
        take_decoded(decoder_.feed(chunk, now_ms()), queue, counts_as_key_down);
        return true;
    }

    // Redirected input: every byte, NUL included, is one key press.
    bool hand_out_byte(console::KeyQueue& queue) {
        queue.push_back({static_cast<std::uint8_t>(buffer_[next_byte_++]), 0});
        return true;
    }

    void take_decoded(const std::vector<DecodedInput>& inputs, console::KeyQueue& queue, bool counts_as_key_down) {
        for (const DecodedInput& input : inputs) {
            switch (input.kind) {
                case DecodedInput::Kind::key:
                    queue.push_back(input.key);
                    if (counts_as_key_down) key_went_down_ = true;
                    break;
                case DecodedInput::Kind::modifier_down:
                case DecodedInput::Kind::silent_key:
                    if (counts_as_key_down) key_went_down_ = true;
                    break;
                case DecodedInput::Kind::mode_report:
                    session_.mode_reported(input.mode, input.setting);
                    break;
                case DecodedInput::Kind::kitty_flags:
                case DecodedInput::Kind::device_attributes:
                    // An answer after its time changes nothing, as one that
                    // never came.
                    if (kitty_.deciding() && now_ms() >= decide_by_ms_) kitty_.give_up();
                    kitty_.note(input);
                    if (!kitty_.answer_outstanding()) signals::set_answer_outstanding(false);
                    break;
            }
        }
    }

    // Inside the any-key wait: waits for the answer to the keyboard
    // protocol query until its time is up or a key goes down (which ends
    // the wait as it would later); then the protocol is decided, without
    // the answer if need be. False once the input has ended.
    bool settle_keyboard_protocol(console::KeyQueue& queue) {
        while (kitty_.deciding() && !input_ended_ && !key_went_down_) {
            const std::int64_t left = decide_by_ms_ - now_ms();
            if (left <= 0) break;
            if (!wait_for_input(queue, true, left)) break;
        }
        kitty_.give_up();
        return !input_ended_;
    }

    // The restore action learns of the push first, so that a signal
    // arriving in between pops (a pop without a push does no harm).
    void push_keyboard_flags() {
        signals::set_keyboard_flags_pushed(true);
        flags_pushed_ = true;
        send(std::string(KittyKeyboard::push));
    }

    void pop_keyboard_flags() {
        send(std::string(KittyKeyboard::pop));
        flags_pushed_ = false;
        signals::set_keyboard_flags_pushed(false);
    }

    bool drain_waiting_input(console::KeyQueue& queue) {
        for (;;) {
            pollfd fd{STDIN_FILENO, POLLIN, 0};
            const int ready = poll(&fd, 1, 0);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return true;
            if (!read_input(queue, false)) return false;
        }
    }

    void handle_signals() {
        bool repaint = false;
        for (int number = signals::next_signal(); number != 0; number = signals::next_signal()) {
            if (number == SIGWINCH) {
                repaint = true;
            } else if (number == SIGTSTP) {
                session_.give_back();
                signals::stop_process();
                // SIGCONT follows and takes the terminal again.
            } else if (number == SIGCONT) {
                session_.take();
                renderer_.terminal_entered();
                // Giving the terminal back popped the flags with the
                // alternate screen; the wait they serve goes on.
                if (flags_pushed_) send(std::string(KittyKeyboard::push));
                repaint = true;
            }
        }
        if (repaint) {
            update_size();
            if (last_screen_) send(renderer_.frame(*last_screen_, last_mark_));
        }
    }

    void update_size() {
        winsize size{};
        if (output_is_tty_ && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
            renderer_.set_terminal_size(size.ws_row, size.ws_col);
        else
            renderer_.set_terminal_size(console::screen_rows, console::screen_columns);
    }

    // Everything of one update in one write(); a failed write ends the run
    // as the end of input does. EIO on a terminal is a hang-up, which ends
    // it quietly; any other failure is kept for the message at the end.
    void send(const std::string& bytes) {
        if (output_lost_) return;
        const std::string& all = held_.empty() ? bytes : held_.append(bytes);
        const bool written = console::write_all(STDOUT_FILENO, all);
        held_.clear();
        if (!written) {
            const int error = errno;
            if (!(output_is_tty_ && error == EIO)) write_error_ = error;
            output_lost_ = input_ended_ = true;
        }
    }

    TerminalSession& session_;
    Renderer& renderer_;
    KeyDecoder& decoder_;
    KittyKeyboard kitty_;
    bool input_is_tty_;
    bool output_is_tty_;
    bool input_ended_ = false;
    bool output_lost_ = false;
    int write_error_ = 0;
    bool key_went_down_ = false;
    bool held_from_before_ = false;  // the decoder's held-back bytes predate the wait
    bool flags_pushed_ = false;
    std::int64_t decide_by_ms_ = 0;  // the keyboard protocol query's answer is awaited until then
    std::string held_;    // written in front of the next write
    std::string buffer_;  // redirected input not yet handed out
    std::size_t next_byte_ = 0;
    std::optional<console::TextScreen> last_screen_;
    console::CursorMark last_mark_;
};

// A standard descriptor closed at start would be handed out again by the
// next open() or pipe(): the self-pipe would then be read as the keys (and
// wait for ever), or frames written into it. /dev/null takes the place
// instead: a closed input is an input that has ended.
void keep_standard_descriptors_open() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

}  // namespace

int run_in_terminal(const std::function<int(console::ConsoleBackend&)>& program) {
    keep_standard_descriptors_open();
    // Without the self-pipe, resizes and job control would be lost without
    // a word: refuse before the terminal is touched.
    if (!signals::install()) {
        std::fprintf(stderr, "noimd: cannot create the pipe for signals: %s\n", std::strerror(errno));
        return 1;
    }
    const bool utf8 = set_up_locale();
    const bool input_is_tty = isatty(STDIN_FILENO) == 1;
    const bool output_is_tty = isatty(STDOUT_FILENO) == 1;

    ProfileResult detected;
    if (input_is_tty || output_is_tty) detected = detect_profile(output_is_tty ? STDOUT_FILENO : STDIN_FILENO);
    if (!detected.refusal.empty()) {
        std::fprintf(stderr, "%s\n", detected.refusal.c_str());
        return 1;
    }
    KeyDecoder decoder(utf8);
    if (detected.terminfo_loaded) add_terminfo_key_strings(decoder);

    Renderer renderer(detected.profile, utf8 ? GlyphTable::utf8() : GlyphTable::current_locale());
    TerminalSession session(detected.profile, input_is_tty, output_is_tty);
    const std::string enter = session.take_unwritten();
    renderer.terminal_entered();
    TerminalBackend backend(session, renderer, decoder, input_is_tty, output_is_tty);
    backend.hold(enter);
    // Answers come back through the input: only ask when it is the terminal.
    if (input_is_tty && output_is_tty) backend.ask_keyboard_protocol();
    const int status = program(backend);
    backend.finish();
    session.give_back();
    // The terminal is restored before the message, so the message is seen.
    if (backend.write_error() != 0) {
        std::fprintf(stderr, "noimd: cannot write to standard output: %s\n", std::strerror(backend.write_error()));
        return 1;
    }
    return status;
}

}  // namespace noimd::terminal
