#pragma once
// Names on the command line (inputs, figures, --stage keys) match in any case.
#include <cctype>
#include <string_view>

namespace noimd {

inline bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace noimd
