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
#include "lineup/lineup_columns.h"
#include "lineup/lineup_figure_table.h"

namespace noimd::lineup {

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
    // Set by loading when the file exists but was not read (no regular file,
    // larger than the bound, a newer form): what it holds is never replaced,
    // and once the lineup changes the status row says so with this notice.
    std::string unsaved_notice;
    std::size_t chosen = 0;  // stage index; stages.size() is the chain settings row
    Field field = Field::G;
    Setting setting = Setting::Pin;
    View view = View::Cascade;

    bool file_unread() const { return !unsaved_notice.empty(); }

    // Created only once a lineup or a setting has been entered; rewritten
    // only when changed.
    bool needs_saving() const {
        const bool changed = !same_stages(stages, kept) || !same_settings(settings, kept_settings);
        const bool anything = !stages.empty() || settings.Pin || settings.SNR || settings.Tphys || settings.IMsum;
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
    std::size_t stage = 0;  // the number of stages: the chain settings row
    Field field = Field::G;
    Setting setting = Setting::Pin;
};

// What one drawing of the page shows.
struct PageContents {
    const std::vector<Stage>& stages;
    const ChainSettings& settings;
    const Figures& figures;  // lineup_figures of the stages and settings
    float B;                 // panel 2's bandwidth, kHz
    View view = View::Cascade;
    std::string_view status; // empty: the page's own line (a stage past its OP1dB) or none
    const Choice* choice = nullptr;  // none for a printed page
};

// Draws the whole page over a cleared screen: title, table, settings row,
// totals, status row, underline and key bar. Leaves attribute 7 and the
// viewport rows 1 to 28.
void draw_lineup_page(console::TextScreen& screen, const PageContents& page);

// The marks of `page.choice` alone, drawn over the page as draw_lineup_page
// draws it without a choice: the input headings, the chosen stage's inputs
// and the settings row, as draw_lineup_page draws them with it. Nothing
// else of the page depends on the choice.
void draw_lineup_choice(console::TextScreen& screen, const PageContents& page);

// The status-row line for the stages driven past their OP1dB or, an ADC,
// into clipping (headroom below 0), naming the first; empty when there is none.
std::string compression_line(const std::vector<Stage>& stages, const Figures& figures);

// Where the page shows a figure of the table: stage k's cell of a stage
// figure in `view` (its digit field right-aligned in `width` columns), or a
// chain figure's labelled total (`width` the template's); none where the
// page does not show it.
struct FigureCell {
    int row;
    int column;
    int width;
    bool marks_extrapolated = false;  // see Column::marks_extrapolated
};
// On an ADC's row (`adc_row`) its inputs stand in the cells of the fields it
// has no use for, and its dBFS below the stages.
std::optional<FigureCell> figure_cell(const LineupFigure& figure, View view, std::size_t k = 0, bool adc_row = false);

// The page as it stands after loading, in `view`: no choice marked, the file
// notice or the first failure on the status row.
void draw_loaded_lineup(console::TextScreen& screen, const LineupState& state, float B, View view = View::Cascade);

}  // namespace noimd::lineup
