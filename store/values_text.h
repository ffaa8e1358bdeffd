#pragma once
// The write form of noimd.dat: one line of seventeen comma-separated number
// texts ended by CR LF.
#include <string>

#include "calc/saved_values.h"

namespace noimd {

// The number text of one single: seven significant digits (a tie, judged on
// the first sixteen digits, rounds away from zero), fixed or exponent form
// ("0", ".5", "2.4", "1E+07", "-1.25"). RunFailure for an infinity or NaN,
// which no text of this form could bring back.
std::string number_text(float value);
// The whole line as save_values writes it, CR LF included.
std::string write_form(const SavedValues& values);

}  // namespace noimd
