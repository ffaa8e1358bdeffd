#include "console/terminal/terminal_backend.h"

#include <unistd.h>

namespace noimd::terminal {
namespace {

// Placeholder: every input byte is a key, nothing is drawn.
class PlainBackend : public console::ConsoleBackend {
public:
    void present(const console::TextScreen&, const console::CursorMark&) override {}
    bool await_keys(console::KeyQueue& queue) override { return await_key_down(queue); }
    bool await_key_down(console::KeyQueue& queue) override {
        unsigned char byte = 0;
        if (read(0, &byte, 1) != 1) return false;
        queue.push_back({byte, 0});
        return true;
    }
    void bell() override {}
};

}  // namespace

int run_in_terminal(int (*program)(console::ConsoleBackend&)) {
    PlainBackend backend;
    return program(backend);
}

}  // namespace noimd::terminal
