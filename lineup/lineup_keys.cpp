// The key bar and the help page's key rows, drawn from the key table.
#include "lineup/lineup_keys.h"

#include <algorithm>

#include "lineup/lineup_columns.h"

namespace noimd::lineup {

namespace {

// The help page's key names fill this many columns after the indent.
constexpr std::size_t help_keys_width = 17;

// Joins the headings or help names in table order with ", "; HelpList::none gives an empty string,
// so the caller can append the result to any row.
std::string names_of(HelpList list) {
    std::string names;
    const auto add = [&](std::string_view name) {
        if (!names.empty()) names += ", ";
        names += name;
    };
    if (list == HelpList::field_names) {
        for (const InputColumn& input : input_columns) add(input.column.heading);
    }
    if (list == HelpList::view_names) {
        for (const ViewLayout& view : views) add(view.help_name);
    }
    return names;
}

}  // namespace

std::string key_bar_text() {
    std::vector<const PageKey*> shown;
    for (const PageKey& key : page_keys()) {
        if (!key.bar.empty()) shown.push_back(&key);
    }
    // Stable, so keys with an equal bar_place keep their table order; only pointers move, as the
    // key table is constant.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const PageKey* a, const PageKey* b) { return a->bar_place < b->bar_place; });
    std::string bar;
    for (const PageKey* key : shown) bar.append(bar.empty() ? " " : "  ").append(key->bar);
    return bar;
}

std::vector<std::string> help_key_rows() {
    std::vector<std::string> rows;
    for (const PageKey& key : page_keys()) {
        if (key.help_keys.empty()) continue;
        // Tests the rows made so far, not the table index, since keys without help_keys are
        // skipped before this.
        std::string row(rows.empty() ? "       Keys:     " : "                 ");
        std::string keys(key.help_keys);
        // Leaves at least one blank before the help text: "Left, Right, Tab" (16 characters) is
        // padded to 17, while a 17-character name would get 18.
        keys.resize(std::max(help_keys_width, keys.size() + 1), ' ');
        row.append(keys).append(key.help).append(names_of(key.list));
        rows.push_back(row);
    }
    return rows;
}

}  // namespace noimd::lineup
