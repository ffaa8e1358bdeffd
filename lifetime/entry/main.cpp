// noimd: receiver front-end calculator (two-tone IMD, noise floor, Y-factor NF).
#include <optional>
#include <string>

#include "console/terminal/terminal_backend.h"
#include "cli/command_run.h"
#include "lifetime/program.h"

int main(int argc, char* argv[]) {
    const noimd::CommandOutcome outcome = noimd::run_command_line(argc, argv);
    if (!outcome.calculator_file) return outcome.status;
    const std::string& values_path = *outcome.calculator_file;
    return noimd::terminal::run_in_terminal([&values_path](noimd::console::ConsoleBackend& backend) {
        return noimd::run_program(backend, values_path);
    });
}
