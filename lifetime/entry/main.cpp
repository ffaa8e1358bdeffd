// noimd: receiver front-end calculator (two-tone IMD, noise floor, Y-factor NF).
#include "console/terminal/terminal_backend.h"
#include "lifetime/program.h"

int main() {
    return noimd::terminal::run_in_terminal([](noimd::console::ConsoleBackend& backend) {
        return noimd::run_program(backend);
    });
}
