#pragma once
// noimd.lineup as text, each line ended by LF. Pure: the file access is the
// program's.
//
// The form written, version 4: the header line "# noimd lineup 4", a comment
// line naming the fields, one line "NAME=VALUE" per chain setting that is set
// (Pin, SNR, Tphys, Tsrc, in that order, then "IMsum=coherent" or
// "IMsum=power"), then one line per stage,
// "G,NF,IIP3,OIP3,OP1dB,IIP2,OIP2,FS,NSD,ADCSNR,rate,name": numbers in the
// program's number text, an empty field for a value not given (NF empty: a
// passive stage; at most one of IIP3 and OIP3, at most one of IIP2 and OIP2;
// FS empty: no ADC; an ADC, only the last stage, has G 0, no NF and no OP1dB,
// and its NSD or its ADCSNR with its rate), the name last so that it may hold
// commas.
//
// The earlier forms are read as before: version 3 (the same without Tsrc and
// the ADC's fields), version 2 ("# noimd lineup 2", the number settings but
// Tsrc, stages "G,NF,IIP3,OIP3,OP1dB,name"), and a file whose first line is
// not a version header, one line per stage "G,NF,IIP3,name" (NF required, no
// settings). They are written in the new form at the next save.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lineup/lineup.h"

namespace noimd::lineup {

// The numbers in the program's number text (console/number_text.h), as
// noimd.dat holds its numbers.
std::string lineup_file_text(const std::vector<Stage>& stages, const ChainSettings& settings);
// With no settings.
std::string lineup_file_text(const std::vector<Stage>& stages);

struct ParsedLineup {
    std::vector<Stage> stages;
    ChainSettings settings;
    std::vector<std::size_t> skipped_lines;  // 1-based numbers of the lines not read
    // The header names a version this program does not know: nothing read.
    bool unknown_version = false;
};

// Blank lines and lines starting with "#" are passed over; a line that is not
// a stage or a setting, a stage past the twelfth, a setting given twice, a
// Tphys not above 0, a Tsrc below 0, an IMsum that is neither coherent nor
// power, a stage with both IIP3 and OIP3 or both IIP2 and OIP2, an ADC that
// does not stand (see above) and a stage after an ADC are skipped and their
// numbers kept. CR LF line ends are read as LF.
ParsedLineup parse_lineup_file(std::string_view text);

// The status-row line naming the skipped lines of `file_name`; empty when
// none was skipped.
std::string skipped_notice(std::string_view file_name, const std::vector<std::size_t>& lines);

// The lineup file that goes with a values file: the same name with ".lineup"
// in place of its extension (or added when it has none). Nothing when that
// would be the values file itself, or when the path names no file.
std::optional<std::string> lineup_path_for(std::string_view values_path);

}  // namespace noimd::lineup
