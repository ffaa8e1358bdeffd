/*
 * Returns a view into the caller's path after its last '/', empty for "rx/".
 */
#include "console/path_name.h"

#include <cstddef>

namespace noimd::console {

std::string_view file_name_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace noimd::console
