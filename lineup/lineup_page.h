#pragma once
// The lineup page: a full page of its own with the table of stages, their
// running totals and shares, the chain's totals, a prompt row and a status
// row. It runs its own key loop and tells how it was left.
#include <string>
#include <vector>

#include "calc/panels.h"
#include "console/page_frame.h"
#include "console/text_screen.h"
#include "lineup/lineup.h"

namespace noimd::lineup {

enum class Field { Name, G, NF, IIP3 };

// The lineup of the session and what the page remembers between visits.
struct LineupState {
    std::vector<Stage> stages;
    ChainSettings settings;
    std::vector<Stage> kept;  // as the file holds them (or held at start)
    ChainSettings kept_settings;
    bool file_exists = false;
    // Set by loading (skipped lines, a read that failed); shown on the status
    // row until the lineup changes.
    std::string file_notice;
    std::size_t chosen = 0;  // stage index
    Field field = Field::G;

    // Created only once a lineup or a setting has been entered; rewritten
    // only when changed.
    bool needs_saving() const {
        const bool changed = !same_stages(stages, kept) || !same_settings(settings, kept_settings);
        const bool anything = !stages.empty() || settings.Pin || settings.SNR || settings.Tphys;
        return changed && (file_exists || anything);
    }
};

// Opens the page with stage 1's G field chosen. Back (Esc, space): the screen
// is left cleared for the main screen's redraw. Exit (F7, "A"): the caller
// saves and ends. F1 and Ctrl+U come back to the page. Failed calculations are
// caught here and shown on the status row; RunFailure from number entry with
// exhausted input, console::InputEnded and console::ProgramBreak pass through.
console::PageEnd run_lineup_page(calc::PanelContext& context, LineupState& state);

// Where the cursor is and whether to show it: the marks of the chosen field.
struct Choice {
    std::size_t stage = 0;
    Field field = Field::G;
};

// Draws the whole page over a cleared screen: title, table, totals, status
// row, underline and key bar; `choice` marks the chosen field (none for a
// printed page). Leaves attribute 7 and the viewport rows 1 to 28.
void draw_lineup_page(console::TextScreen& screen, const std::vector<Stage>& stages,
                      const Figures& figures, float B, std::string_view status, const Choice* choice);

// The page as it stands after loading: no choice marked, the file notice or
// the first failure on the status row.
void draw_loaded_lineup(console::TextScreen& screen, const LineupState& state, float B);

}  // namespace noimd::lineup
