#pragma once
// noimd.dat: one line of seventeen comma-separated numbers ended by CR LF.
#include <string>
#include <string_view>

#include "lifetime/saved_values.h"

namespace noimd {

// The number text of one single: seven significant digits, fixed or
// exponent form ("0", ".5", "2.4", "1E+07", "-1.25").
std::string number_text(float value);
// The whole line as save_values writes it, CR LF included.
std::string write_form(const SavedValues& values);
// Reads up to seventeen values from file contents into `values` in order.
// Raises RunFailure where a read fails (end of file before a value,
// overflow); members stored before keep their new values.
void read_values(std::string_view contents, SavedValues& values);

// Opens `path`, reads it with read_values; RunFailure when it cannot be read.
void load_values(SavedValues& values, const std::string& path);
// Replaces `path` with write_form(values); on any failure the previous file
// stays as it was and RunFailure is raised.
void save_values(const SavedValues& values, const std::string& path);

}  // namespace noimd
