#pragma once
// What the command line asks for: the help, the version, a printed report,
// or the calculator itself (run by `interactive` on the values file).
#include <string>

namespace noimd {

// Exit statuses.
inline constexpr int status_done = 0;
inline constexpr int status_cannot_run = 1;  // could not run, or not save
inline constexpr int status_usage = 2;
inline constexpr int status_calculation_failed = 3;

using InteractiveRun = int (*)(const std::string& values_path);

int run_command_line(int argc, char* argv[], InteractiveRun interactive);

}  // namespace noimd
