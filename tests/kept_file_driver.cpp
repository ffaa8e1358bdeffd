// For the save-stop suite only: replaces the kept file named by its argument
// with standard input, through the test build of the kept files, so that a
// save of any kept file (the lineup file among them) can be stopped at a
// named point (NOIMD_TEST_PAUSE) without driving the program's pages.
// Status 0 when saved; 1 and the reason on standard error when not.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "failure/run_failure.h"
#include "failure/temp_file_cleanup.h"
#include "store/kept_file.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: noimd_kept_file_driver FILE < CONTENTS\n");
        return 2;
    }
    const std::string contents{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    noimd::failure::install_fatal_signal_cleanup();
    try {
        noimd::replace_kept_file(argv[1], contents);
    } catch (const noimd::RunFailure& failure) {
        std::fprintf(stderr, "not saved: %s\n", failure.what());
        return 1;
    }
    return 0;
}
