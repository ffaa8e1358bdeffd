/*
 * Looks up rows of the layout tables by enum key with a linear search, returning references or
 * pointers into the tables themselves, so results stay valid for the whole run.
 */
#include "lineup/lineup_columns.h"

#include <algorithm>
#include <iterator>

namespace noimd::lineup {

const ViewLayout& view_layout(View view) {
    const auto* found = std::find_if(std::begin(views), std::end(views), [&](const ViewLayout& v) { return v.view == view; });
    // A view without a row falls back to the first, so the reference is always bound.
    return found != std::end(views) ? *found : views[0];
}

View next_view(View view) {
    // The index comes from the row's address, so view_layout must return a reference into `views`,
    // not a copy.
    const auto at = static_cast<std::size_t>(&view_layout(view) - views);
    // With four rows, SecondOrder at index 3 gives (3 + 1) % 4 = 0, Cascade.
    return views[(at + 1) % std::size(views)].view;
}

const InputColumn& input_column(Field field) {
    const auto* found = std::find_if(std::begin(input_columns), std::end(input_columns),
                                     [&](const InputColumn& input) { return input.field == field; });
    return found != std::end(input_columns) ? *found : input_columns[0];
}

const AdcCell* adc_cell(Field field) {
    const auto* found = std::find_if(std::begin(adc_cells), std::end(adc_cells),
                                     [&](const AdcCell& cell) { return cell.field == field; });
    // Null is an ordinary result, as for NF: draw_inputs then draws the stage's usual cell.
    return found != std::end(adc_cells) ? found : nullptr;
}

const SettingCell& setting_cell(Setting setting) {
    const auto* found = std::find_if(std::begin(setting_cells), std::end(setting_cells),
                                     [&](const SettingCell& cell) { return cell.setting == setting; });
    // An unlisted setting gets the first row, Pin's.
    return found != std::end(setting_cells) ? *found : setting_cells[0];
}

}  // namespace noimd::lineup
