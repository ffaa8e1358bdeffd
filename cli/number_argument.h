#pragma once
// Numbers given in arguments (NAME=VALUE, the keys of --stage), read by the
// number entry's reader.
#include <string>
#include <string_view>

#include "console/number_entry.h"

namespace noimd {

// Why the number in `given` ("NF=x", "g=1e99") is refused, `given` quoted.
std::string number_refusal(std::string_view given, console::Rejection rejection);

}  // namespace noimd
