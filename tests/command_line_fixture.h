#pragma once
// The whole command line run in this process on its arguments: its status,
// what it wrote on standard output and standard error, and whether it asked
// for the calculator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_run.h"

namespace noimd {

struct Ran {
    int status;
    std::string out;
    std::string err;
    bool runs_calculator;
};

inline Ran run_command(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "noimd");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const CommandOutcome outcome = run_command_line(static_cast<int>(arguments.size()), argv.data());
    return {outcome.status, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr(),
            outcome.calculator_file.has_value()};
}

}  // namespace noimd
