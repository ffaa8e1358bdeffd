#pragma once
// The write form of noimd.dat: one line of seventeen comma-separated number
// texts ended by CR LF.
#include <string>

#include "calc/saved_values.h"
#include "console/number_text.h"

namespace noimd {

// Each value is written in the program's number text.
using console::number_text;
// The whole line as save_values writes it, CR LF included.
std::string write_form(const SavedValues& values);

}  // namespace noimd
