#pragma once
// Runs the program core in-process on a list of keys and keeps the screen as
// it was each time the program waited for the next key: frame 0 is the
// start-up screen, frame k the screen after key k.
#include <string>
#include <vector>

#include "console/console.h"

namespace bench {

struct Frame {
    noimd::console::TextScreen screen;
    noimd::console::CursorMark mark;
};

std::vector<Frame> replay_frames(const std::vector<noimd::console::KeyPress>& keys,
                                                      const std::string& data_path);

}  // namespace bench
