#pragma once
// Timing figures taken in one loop that alternates the program and its
// floors, so that every ratio comes from the same moment of a shared
// machine: each round measures every contestant once, a round's ratio is
// the quotient of its medians, and a figure's ratio is the median of the
// rounds' ratios.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/pty_session.h"

namespace bench {

struct Summary {
    std::vector<double> values;
    double min() const;
    double median() const;
    double max() const;
    // "min / median / max" in `format`.
    std::string text(const char* format = "%.0f") const;
};

// A program that answers keys: a session kept open, and a cycle of keys
// after which it is back where it began, so that each key brings back the
// same bytes every time round (learnt first, then waited for: no quiet
// period is part of a measurement).
struct KeyContestant {
    std::string name;
    std::vector<std::string> argv;
    std::vector<std::string> environment;
    std::string directory;
    std::string prelude;                 // typed once before the cycle
    std::vector<std::string> cycle;
    std::vector<bool> counted;           // the keys of the cycle that are measured (all when empty)
    std::size_t keys_per_round = 24;     // whole cycles, at least this many keys

    // Filled by run_key_rounds.
    Summary latency_us;                  // every counted key
    std::vector<double> round_median_us;
    bool answers_steady = true;          // every key brought back the bytes learnt
};

// Runs `rounds` rounds; in each the contestants type their keys in turn,
// one key each, round-robin.
void run_key_rounds(std::vector<KeyContestant>& contestants, int rounds);

// A program whose start-up is measured: from the fork to the last byte of
// its first frame, whose length is learnt from starts read to quiet.
struct StartContestant {
    std::string name;
    std::vector<std::string> argv;
    std::vector<std::string> environment;
    std::string directory;
    bool answer_queries = true;  // false: the start-up query is never answered

    Summary start_us;
    std::vector<double> round_us;
    bool frames_steady = true;   // every start wrote at least the bytes learnt
    std::size_t frame_bytes = 0;
};

void run_start_rounds(std::vector<StartContestant>& contestants, int rounds);

// The median over rounds of a[i] / b[i], with min and max.
Summary round_ratios(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace bench
