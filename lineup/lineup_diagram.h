#pragma once
// The lineup page's level diagram: one row per stage output on one dBm scale
// across the right half of the page, with a mark for the signal level, the
// OP1dB (an ADC's full scale), the third-order product, the second-order
// product and the noise level.
#include <optional>
#include <vector>

#include "console/text_screen.h"
#include "lineup/lineup.h"

namespace noimd::lineup {

// The marks, in the order in which one wins over the next where two fall in
// one cell (CP437 codes).
inline constexpr unsigned char signal_mark = 254;  // the square: Pout
inline constexpr unsigned char op1db_mark = 179;   // the bar: the stage's OP1dB, or an ADC's full scale
inline constexpr unsigned char im3_mark = '3';     // the third-order product
inline constexpr unsigned char im2_mark = '2';     // the second-order product
inline constexpr unsigned char noise_mark = 247;   // the wave: the noise in B
inline constexpr unsigned char grid_mark = 250;    // the small dot of an empty cell

// The scale: whole tens of dBm from `low` to `high` (high > low), spread over
// `columns` cells, the first cell at `low` and the last at `high`.
struct DiagramScale {
    int low = 0;
    int high = 10;
    int columns = 36;
    // The cell (0 to columns - 1) of a level, rounded to the nearest.
    int cell_of(float level) const;
};

// The scale that holds every level the diagram plots (Pout, OP1dB, IM3, IM2
// and noise of every stage, as far as they are known); none when there is
// none.
std::optional<DiagramScale> diagram_scale(const std::vector<Stage>& stages, const Figures& figures, int columns);

// Draws the legend on rows 3 and 4, the scale on row 5 and a row per stage
// on rows 6 on, in columns 45 to 80. Without Pin only the noise and the OP1dB
// are plotted, and the legend says that Pin gives the rest.
void draw_level_diagram(console::TextScreen& screen, const std::vector<Stage>& stages, const Figures& figures,
                        const ChainSettings& settings);

}  // namespace noimd::lineup
