#pragma once
// The lenient reader of noimd.dat: up to seventeen numbers from any bytes.
#include <string_view>

#include "calc/saved_values.h"

namespace noimd {

// How a read of the values ended.
struct ValuesRead {
    enum class Stop {
        Complete,    // all seventeen stored
        EndOfFile,   // the contents ended before the next value
        OutOfRange,  // the next value is beyond the single range
        Cut,         // the contents were cut by a bound before the next value ended
    };
    Stop stop = Stop::Complete;
    int stored = 0;  // members stored, from the first on; value stored + 1 stopped it
};

// Reads up to seventeen values from `contents` into `values` in order; the
// members from the one that stopped the read on keep their former values. A
// leading UTF-8 byte-order mark is skipped. `cut` says the contents end where
// a bound stopped reading the file, not where the file ends: a value that
// reaches that end is not stored, as its digits may go on.
ValuesRead read_values_from(std::string_view contents, SavedValues& values, bool cut = false);

// The same read, raising RunFailure where it stops early (end of file before
// a value, overflow); members stored before keep their new values, the
// failing one and the later ones keep their former values.
void read_values(std::string_view contents, SavedValues& values);

}  // namespace noimd
