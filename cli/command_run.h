#pragma once
// What the command line asks for: the help, the version, a printed report,
// or the calculator itself, which the program's entry runs on the values file.
#include <optional>
#include <string>

namespace noimd {

// Exit statuses.
inline constexpr int status_done = 0;
inline constexpr int status_cannot_run = 1;  // could not run, or not save
inline constexpr int status_usage = 2;
inline constexpr int status_calculation_failed = 3;

// Either the command line is done and the program exits with `status`, or
// the calculator is to run on the values file `calculator_file`.
struct CommandOutcome {
    int status = status_done;
    std::optional<std::string> calculator_file;
};

CommandOutcome run_command_line(int argc, char* argv[]);

}  // namespace noimd
