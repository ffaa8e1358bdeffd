// noimd: receiver front-end calculator (two-tone IMD, noise floor, Y-factor NF).
#include <cstdio>
#include <optional>
#include <string>

#include "console/terminal/terminal_backend.h"
#include "cli/command_run.h"
#include "lifetime/program.h"

int main(int argc, char* argv[]) {
    const noimd::CommandOutcome outcome = noimd::run_command_line(argc, argv);
    if (!outcome.calculator_file) return outcome.status;
    const std::string& values_path = *outcome.calculator_file;
    std::string closing_line;
    const int status = noimd::terminal::run_in_terminal([&](noimd::console::ConsoleBackend& backend) {
        return noimd::run_program(backend, values_path, &closing_line);
    });
    // Said once the terminal is given back, where the shell shows it.
    if (!closing_line.empty()) std::fprintf(stderr, "noimd: %s\n", closing_line.c_str());
    return status;
}
