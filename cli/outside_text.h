#pragma once
// Text from outside the program (an argument, a stage name) made safe to
// quote in a message: no byte of it can act on the terminal that shows it.
#include <cstddef>
#include <string>
#include <string_view>

namespace noimd {

// Controls, DEL and every byte above 126 as \xNN, a backslash as \\; after
// 60 characters the rest gives way to "...".
inline std::string outside_text(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    constexpr std::size_t most = 60;
    std::string out;
    for (const char c : text) {
        if (out.size() >= most) return out + "...";
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (byte < 0x20 || byte >= 0x7F) {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace noimd
