#pragma once
// noimd.lineup beside the values file: read once at start, written at F7
// after the values file when the lineup has changed.
#include <string>

#include "lineup/lineup_page.h"

namespace noimd {

// Fills `state` from the file at `path`: its stages, what it holds (kept),
// whether it exists, and the status-row notice for skipped lines or a file
// that could not be read. A missing file is no notice. Never raises.
void load_lineup(lineup::LineupState& state, const std::string& path);

// Writes the lineup when it needs saving (see LineupState::needs_saving) and
// then takes it as kept; RunFailure when the file cannot be written, the
// previous file staying as it was. False, writing nothing, when it needs
// saving but the file was not read at the start (LineupState::file_unread):
// what that file holds is not replaced by what was never read from it.
bool save_lineup(lineup::LineupState& state, const std::string& path);

// The notices name the file shortened to fit the lineup page's status row.
inline constexpr std::size_t lineup_notice_width = 76;

}  // namespace noimd
