/*
 * Feeds a fixed key list to the program through a backend that draws nothing: each presented
 * screen replaces the last, and each wait for input stores it as a frame and hands over one key.
 */
#include "model_replay.h"

#include "lifetime/program.h"

namespace bench {
namespace {

using noimd::console::CursorMark;
using noimd::console::KeyPress;
using noimd::console::KeyQueue;
using noimd::console::TextScreen;

class RecordingBackend : public noimd::console::ConsoleBackend {
public:
    explicit RecordingBackend(const std::vector<KeyPress>& keys) : keys_(keys) {}
    void present(const TextScreen& screen, const CursorMark& mark) override { last_ = {screen, mark}; }
    bool await_keys(KeyQueue& queue) override { return deliver(queue); }
    bool await_key_down(KeyQueue& queue) override { return deliver(queue); }
    void bell() override {}
    std::vector<Frame> frames;

private:
    bool deliver(KeyQueue& queue) {
        // Stored before the end check, so the screen after the last key is kept too: two keys and
        // three waits give three frames.
        frames.push_back(last_);
        if (next_ == keys_.size()) return false;
        queue.push_back(keys_[next_++]);
        return true;
    }
    // A reference, so the caller's list must outlive the backend.
    const std::vector<KeyPress>& keys_;
    std::size_t next_ = 0;
    Frame last_;
};

}  // namespace

std::vector<Frame> replay_frames(const std::vector<KeyPress>& keys, const std::string& data_path) {
    RecordingBackend backend(keys);
    noimd::run_program(backend, data_path);
    return backend.frames;
}

}  // namespace bench
