/*
 * Saves the values first and the lineup second, and turns a RunFailure from either save into a
 * returned SaveFailure naming the file concerned. A failed values save returns before the lineup
 * is touched.
 */
#include "store/save_session.h"

#include "failure/run_failure.h"
#include "lineup/lineup_file_form.h"
#include "store/lineup_file.h"
#include "store/saved_values_file.h"

namespace noimd {

std::optional<SaveFailure> save_values_then_lineup(const SavedValues& values, const std::string& values_path,
                                                   lineup::LineupState* lineup, bool* lineup_left) {
    // Set before the first save, so the early returns leave the caller a definite false.
    if (lineup_left != nullptr) *lineup_left = false;
    try {
        save_values(values, values_path);
    } catch (const RunFailure& failure) {
        return SaveFailure{values_path, failure.what()};
    }
    const std::optional<std::string> lineup_path = lineup::lineup_path_for(values_path);
    if (lineup == nullptr || !lineup_path) return std::nullopt;
    try {
        const bool written = save_lineup(*lineup, *lineup_path);
        if (lineup_left != nullptr) *lineup_left = !written;
    } catch (const RunFailure& failure) {
        return SaveFailure{*lineup_path, failure.what()};
    }
    return std::nullopt;
}

}  // namespace noimd
