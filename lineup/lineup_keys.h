#pragma once
// The lineup page's key table: each key's test, what it does, and how the key
// bar and the help page name it. The page's loop runs the first row whose
// test matches; the key bar and the help page's key rows are drawn from the
// same rows.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "console/page_frame.h"

namespace noimd::lineup {

class PageLoop;  // the page's key loop (lineup_page.cpp)

// Names a help row ends with, from the layout tables.
enum class HelpList {
    none,
    field_names,  // the stage inputs' headings: "Name, G, NF, IP3, OP1dB"
    view_names,   // the views' help names: "cascade, levels, level diagram"
};

struct PageKey {
    console::KeyTest test;
    // Runs the key; a PageEnd leaves the page.
    std::optional<console::PageEnd> (*act)(PageLoop&, int by);
    int by = 0;  // the step of a choosing key: -1 up or left, 1 down or right
    // On the key bar, in the order of bar_place; empty: not on the bar.
    std::string_view bar{};
    int bar_place = 0;
    // A row of the help page, in table order: the keys' names and what they
    // do, with `list` after it; empty: no row of its own.
    std::string_view help_keys{};
    std::string_view help{};
    HelpList list = HelpList::none;
};

// In the order of the help page's key rows.
std::span<const PageKey> page_keys();

// " F1 info  Enter edit  ...": the key bar's words, two blanks apart.
std::string key_bar_text();

// The help page's key rows: "       Keys:     Up, Down         choose ...".
std::vector<std::string> help_key_rows();

}  // namespace noimd::lineup
