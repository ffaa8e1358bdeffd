// noimd: receiver front-end calculator (two-tone IMD, noise floor, Y-factor NF).
#include <string>

#include "console/terminal/terminal_backend.h"
#include "cli/command_run.h"
#include "lifetime/program.h"

namespace {
// The terminal runs a plain function; the values file it works on waits here.
std::string values_path;
}  // namespace

int main(int argc, char* argv[]) {
    return noimd::run_command_line(argc, argv, [](const std::string& path) {
        values_path = path;
        return noimd::terminal::run_in_terminal([](noimd::console::ConsoleBackend& backend) {
            return noimd::run_program(backend, values_path);
        });
    });
}
