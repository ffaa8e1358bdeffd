#pragma once
// Names within a path, for the notices that name a kept file.
#include <string_view>

namespace noimd::console {

// The last component of a path: "noimd.dat" for "rx/noimd.dat".
std::string_view file_name_of(std::string_view path);

}  // namespace noimd::console
