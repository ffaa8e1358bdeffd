#pragma once
// noimd.lineup as text: a comment line, then one line per stage,
// "G,NF,IIP3,name" (numbers in the program's number text, an empty IIP3 for
// a stage without one, the name last so that it may hold commas), each line
// ended by LF. Pure: the file access is the program's.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lineup/lineup.h"

namespace noimd::lineup {

// The numbers in the program's number text (console/number_text.h), as
// noimd.dat holds its numbers.
std::string lineup_file_text(const std::vector<Stage>& stages);

struct ParsedLineup {
    std::vector<Stage> stages;
    std::vector<std::size_t> skipped_lines;  // 1-based numbers of the lines not read
};

// Blank lines and lines starting with "#" are passed over; a line that is not
// a stage, or a stage past the twelfth, is skipped and its number kept. CR LF
// line ends are read as LF.
ParsedLineup parse_lineup_file(std::string_view text);

// The status-row line naming the skipped lines of `file_name`; empty when
// none was skipped.
std::string skipped_notice(std::string_view file_name, const std::vector<std::size_t>& lines);

// The lineup file that goes with a values file: the same name with ".lineup"
// in place of its extension (or added when it has none). Nothing when that
// would be the values file itself, or when the path names no file.
std::optional<std::string> lineup_path_for(std::string_view values_path);

}  // namespace noimd::lineup
