#pragma once
// noimd.dat: one line of seventeen comma-separated numbers ended by CR LF.
#include <string>
#include <string_view>

#include "calc/saved_values.h"

namespace noimd {

// The number text of one single: seven significant digits (a tie, judged on
// the first sixteen digits, rounds away from zero), fixed or exponent form
// ("0", ".5", "2.4", "1E+07", "-1.25"). RunFailure for an infinity or NaN,
// which no text of this form could bring back.
std::string number_text(float value);
// The whole line as save_values writes it, CR LF included.
std::string write_form(const SavedValues& values);
// Reads up to seventeen values from file contents into `values` in order.
// Raises RunFailure where a read fails (end of file before a value,
// overflow); members stored before keep their new values, the failing one
// and the later ones keep their former values.
void read_values(std::string_view contents, SavedValues& values);

// Opens `path`, reads it with read_values; RunFailure when it cannot be
// opened or read. Reading stops after the seventeenth value.
void read_values_file(SavedValues& values, const std::string& path);
// The start-up load: read_values_file without a failure. Returns the notice
// to show at start, empty when there is nothing to tell (a missing or short
// file is normal); otherwise why the values could not all be read.
std::string load_values(SavedValues& values, const std::string& path);
// Replaces `path` with write_form(values); on any failure the previous file
// stays as it was and RunFailure is raised. The new line goes to a fresh file
// beside the old one, which is renamed over it once written and synced; the
// old file's permission bits are kept and a symbolic link keeps pointing
// where it did. A file that may not be written fails like a plain overwrite
// would. Only where no file can be created in the directory is an existing
// writable file overwritten in place.
void save_values(const SavedValues& values, const std::string& path);

}  // namespace noimd
