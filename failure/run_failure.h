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

// A calculation that cannot be done (a result beyond the single range, an
// input a formula cannot take). Its text is the reason in the user's words
// ("B must be above 0 kHz"), which the screen shows after the recovery and
// the printed report beside the failed calculation.
class CalculationError : public RunFailure {
public:
    explicit CalculationError(const char* reason) : RunFailure(reason) {}
};

}  // namespace noimd
