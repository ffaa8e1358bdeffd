// The level diagram: marks on a grid of small dots, one row per stage
// output, a fixed precedence where marks meet, the legend and the scale.
#include "lineup/lineup_diagram.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "console/page_frame.h"
#include "lineup/lineup_layout.h"

namespace noimd::lineup {

namespace {

constexpr int diagram_columns = 36;  // columns 45 to 80
constexpr int legend_row = 3;
constexpr int scale_row = 5;
constexpr int signal_attribute = console::bright_attribute;

struct Mark {
    unsigned char code;
    int attribute;
};

// The levels of one stage output that the diagram plots, in the order of
// precedence: signal, OP1dB, IM3, IM2, noise.
struct Plotted {
    std::optional<float> level;
    Mark mark;
};

std::vector<Plotted> plotted(const Stage& stage, const StageFigures& s) {
    const bool compressed = s.levels.Headroom && *s.levels.Headroom < 0.0f;
    // An ADC's full scale is its limit, as an OP1dB is another stage's.
    const std::optional<float> limit = stage.adc ? std::optional<float>(stage.adc->FS) : stage.OP1dB;
    return {{s.levels.Pout, {signal_mark, compressed ? prompt_attribute : signal_attribute}},
            {limit, {op1db_mark, prompt_attribute}},
            {s.levels.IM3, {im3_mark, text_attribute}},
            {s.levels.IM2, {im2_mark, text_attribute}},
            {s.levels.Noise, {noise_mark, text_attribute}}};
}

using console::put_at;

void put_mark(console::TextScreen& screen, int row, int column, Mark mark) {
    screen.set_color(mark.attribute);
    screen.locate(row, column);
    screen.put_char(mark.code);
    screen.set_color(text_attribute);
}

// Whole tens below and above, as far as the numbers allow.
int tens_below(float level) { return static_cast<int>(std::floor(std::clamp(level, -1e6f, 1e6f) / 10.0f)) * 10; }
int tens_above(float level) { return static_cast<int>(std::ceil(std::clamp(level, -1e6f, 1e6f) / 10.0f)) * 10; }

}  // namespace

int DiagramScale::cell_of(float level) const {
    const double share = (static_cast<double>(level) - low) / (high - low);
    const double cell = std::round(share * (columns - 1));
    return static_cast<int>(std::clamp(cell, 0.0, static_cast<double>(columns - 1)));
}

std::optional<DiagramScale> diagram_scale(const std::vector<Stage>& stages, const Figures& figures, int columns) {
    std::optional<float> low, high;
    for (std::size_t k = 0; k < stages.size() && k < figures.stages.size(); ++k) {
        for (const Plotted& p : plotted(stages[k], figures.stages[k])) {
            if (!p.level || !std::isfinite(*p.level)) continue;
            low = low ? std::min(*low, *p.level) : *p.level;
            high = high ? std::max(*high, *p.level) : *p.level;
        }
    }
    if (!low) return std::nullopt;
    DiagramScale scale;
    scale.low = tens_below(*low);
    scale.high = std::max(tens_above(*high), scale.low + 10);
    scale.columns = columns;
    return scale;
}

void draw_level_diagram(console::TextScreen& screen, const std::vector<Stage>& stages, const Figures& figures,
                        const ChainSettings& settings) {
    // The legend names the marks in their order of precedence.
    put_at(screen, legend_row, view_column, "Level diagram; first mark wins:");
    int column = view_column;
    const auto legend = [&](Mark mark, std::string_view name) {
        put_mark(screen, legend_row + 1, column, mark);
        put_at(screen, legend_row + 1, column + 1, name);
        column += 1 + static_cast<int>(name.size());
    };
    const bool adc = !stages.empty() && stages.back().adc;
    const std::string_view limit = adc ? " OP1dB/FS  " : " OP1dB  ";
    const bool any_im2 = std::any_of(figures.stages.begin(), figures.stages.end(),
                                     [](const StageFigures& s) { return s.levels.IM2 && std::isfinite(*s.levels.IM2); });
    if (settings.Pin && any_im2) {
        // One space less between the names, so that the fifth fits.
        legend({signal_mark, signal_attribute}, " Pout ");
        legend({op1db_mark, prompt_attribute}, limit.substr(0, limit.size() - 1));
        legend({im3_mark, text_attribute}, " IM3 ");
        legend({im2_mark, text_attribute}, " IM2 ");
        legend({noise_mark, text_attribute}, " noise");
    } else if (settings.Pin) {
        legend({signal_mark, signal_attribute}, " Pout  ");
        legend({op1db_mark, prompt_attribute}, limit);
        legend({im3_mark, text_attribute}, " IM3  ");
        legend({noise_mark, text_attribute}, " noise");
    } else {
        legend({op1db_mark, prompt_attribute}, limit);
        legend({noise_mark, text_attribute}, " noise; Pin gives more");
    }

    const std::optional<DiagramScale> scale = diagram_scale(stages, figures, diagram_columns);
    if (!scale) {
        if (!stages.empty()) put_at(screen, first_stage_row, view_column, "No levels to plot");
        return;
    }
    const std::string low = std::to_string(scale->low);
    const std::string high = std::to_string(scale->high) + " dBm";
    put_at(screen, scale_row, view_column, low);
    put_at(screen, scale_row, view_column + diagram_columns - static_cast<int>(high.size()), high);

    const std::string grid(diagram_columns, static_cast<char>(grid_mark));
    for (std::size_t k = 0; k < stages.size() && k < figures.stages.size(); ++k) {
        const int row = first_stage_row + static_cast<int>(k);
        screen.set_color(lines_attribute);
        put_at(screen, row, view_column, grid);
        screen.set_color(text_attribute);
        // Drawn from the last in precedence to the first, so the first stays.
        std::vector<Plotted> marks = plotted(stages[k], figures.stages[k]);
        std::reverse(marks.begin(), marks.end());
        for (const Plotted& p : marks) {
            if (p.level && std::isfinite(*p.level)) put_mark(screen, row, view_column + scale->cell_of(*p.level), p.mark);
        }
    }
}

}  // namespace noimd::lineup
