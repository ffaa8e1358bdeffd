#pragma once
// The real terminal: renders the cell screen and fills the key queue.
#include <functional>

#include "console/console.h"

namespace noimd::terminal {

// Sets up the terminal, runs `program` on it and gives the terminal back as
// it was on every way out. Returns the exit status.
int run_in_terminal(const std::function<int(console::ConsoleBackend&)>& program);

}  // namespace noimd::terminal
