#pragma once
// The main line of the program: load the kept values, build the screen, run
// the navigation, and recover from every failure at the menu level.
#include <string>

#include "console/console.h"

namespace noimd {

// Runs the whole program on `backend` with the saved values at `data_path`
// and returns the exit status (0 after F7, Ctrl+C or the end of input).
// `closing_line`, when given, receives what is to be said on standard error
// once the terminal is given back (empty when nothing is): that a changed
// lineup was not saved, so as not to replace a lineup file that could not be
// read.
int run_program(console::ConsoleBackend& backend, const std::string& data_path = "noimd.dat",
                std::string* closing_line = nullptr);

}  // namespace noimd
