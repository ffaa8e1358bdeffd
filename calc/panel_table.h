#pragma once
// The three calculation panels of the main screen, each described once: its
// number, its name as each place shows it, its column, where it prompts,
// and its recomputation. The main screen, the navigation marks and notices,
// the key tables, the panels themselves and --print read them from here.
#include <array>
#include <string_view>

#include "calc/panels.h"

namespace noimd::calc {

struct Panel {
    int number;                    // 1, 2, 3: the key that opens it from the menu level
    std::string_view heading;      // on row 4: "2. Noise floor"
    std::string_view notice_name;  // the key bar notice of a failure: "Noise floor: ..."
    const char* report_name;       // --print's failure on standard error: "noise floor: ..."
    int column;                    // of the heading, its numbered lines and the hyphens under it
    int mark_length;               // the hyphens on row 5 while the panel is active
    int prompt_row;
    int prompt_column;
    void (*recompute)(PanelContext&);  // Enter in the panel; --print runs it in panel order
};

// In panel order. Panel 1 prompts one column right of its heading, panels 2
// and 3 under it; panel 3's longer list puts its prompt a row lower.
inline constexpr std::array<Panel, 3> panels{{
    {1, "1. IMD, two tone", "IMD", "IMD", 5, 19, 12, 6, imd_recompute},
    {2, "2. Noise floor", "Noise floor", "noise floor", 31, 20, 12, 31, noise_recompute},
    {3, "3. NF measurement", "NF measurement", "NF measurement", 56, 20, 13, 56, yratio_recompute},
}};

inline constexpr const Panel& imd_panel = panels[0];
inline constexpr const Panel& noise_panel = panels[1];
inline constexpr const Panel& yratio_panel = panels[2];

}  // namespace noimd::calc
