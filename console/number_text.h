#pragma once
// The program's number text of a single, the form both kept files (noimd.dat
// and noimd.lineup) write their numbers in.
#include <string>

namespace noimd::console {

// Seven significant digits (a tie, judged on the first sixteen digits,
// rounds away from zero), fixed or exponent form ("0", ".5", "2.4", "1E+07",
// "-1.25"). RunFailure for an infinity or NaN, which no text of this form
// could bring back.
std::string number_text(float value);

}  // namespace noimd::console
