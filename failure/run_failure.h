#pragma once
// The one failure type of the program. Whatever fails (the saved-values file,
// an arithmetic store out of range, a screen argument out of range, number
// entry from exhausted redirected input) raises it; only the top level of the
// program catches it and rebuilds the screen at the menu level.
#include <stdexcept>

namespace noimd {

class RunFailure : public std::runtime_error {
public:
    explicit RunFailure(const char* what) : std::runtime_error(what) {}
};

}  // namespace noimd
