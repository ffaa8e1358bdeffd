#pragma once
// The texts of the six information pages.
#include <span>
#include <string_view>

namespace noimd::info {

inline constexpr int page_count = 6;

// The lines of page `number` (1..6) in order; the first belongs on row 2,
// an empty line leaves its row empty. No line is longer than 79 characters.
std::span<const std::string_view> page_lines(int number);

}  // namespace noimd::info
