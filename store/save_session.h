#pragma once
// The save F7 makes and --print --save makes as F7 does: the values file,
// then, when that went well, the lineup file beside it.
#include <optional>
#include <string>

#include "calc/saved_values.h"
#include "lineup/lineup_page.h"

namespace noimd {

// The save that failed: its file and the reason in the system's words.
struct SaveFailure {
    std::string path;
    std::string reason;
};

// save_values to `values_path`; then save_lineup of `lineup` (when given)
// to the lineup file beside it (when the name leaves one). Stops at the
// first failure, which it returns; raises nothing of its own.
// `lineup_left`, when given, is set to whether the lineup needed saving but
// was left unsaved because its file was not read (save_lineup's false).
std::optional<SaveFailure> save_values_then_lineup(const SavedValues& values, const std::string& values_path,
                                                   lineup::LineupState* lineup, bool* lineup_left = nullptr);

}  // namespace noimd
