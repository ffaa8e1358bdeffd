/*
 * Builds a lineup's level diagram as one SVG string. The figures are first turned into four level
 * lists indexed by node, with values that cannot be drawn removed, and one dBm scale is fitted to
 * them together with the stage limits. Grid, level lines, stage marks and legend are then appended
 * to the same string, and position on the page comes from that scale and the node number. Later
 * elements paint over earlier ones, so the order of the calls is also the stacking order.
 */
#include "cli/svg_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "calc/formulas/lineup_cascade.h"
#include "failure/run_failure.h"

namespace noimd {

namespace {

// In SVG units, with y growing downward: plot_top is the highest level and plot_bottom the lowest.
// The room below plot_bottom holds three rows of text, the lowest at plot_bottom + 56 = 496, so
// height has to stay above that.
constexpr double width = 860;
constexpr double height = 540;
constexpr double plot_left = 80;
constexpr double plot_right = 620;
constexpr double plot_top = 76;
constexpr double plot_bottom = 440;
constexpr double legend_left = 648;
// Counts steps, not lines: 12 steps are drawn as 13 grid lines.
constexpr int most_ticks = 12;
// Beyond this a level is drawn at the edge of what the scale can hold.
constexpr float level_limit = 1e6f;

constexpr const char* pout_colour = "#1f4e9e";
constexpr const char* noise_colour = "#2e8b57";
constexpr const char* im3_colour = "#c05000";
constexpr const char* im2_colour = "#b8860b";
constexpr const char* op1db_colour = "#7a1fa2";
constexpr const char* full_scale_colour = "#000000";
constexpr float two_tone_peak_db = 6.0206f;  // 20 lg 2: two equal tones' peak over one
constexpr const char* past_colour = "#d00000";
constexpr const char* headroom_colour = "#505050";
constexpr const char* grid_colour = "#d8d8d8";

// Works one character at a time and does not rescan its output, so the ampersand of an inserted
// entity is not escaped again. Bytes outside the five cases pass unchanged, so UTF-8 names
// survive.
std::string xml_text(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

// In the C locale's form whatever the locale: "12.50", "-3".
std::string fixed(double value, int decimals) {
    // The largest float has 39 digits before the point; with a sign, the point and three decimals
    // that is 44 characters. Far larger doubles or many more decimals would need a longer buffer.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    // A text made only of minus, zeros and point is a rounded zero, and loses its sign: -0.004 to
    // two decimals gives "-0.00" and then "0.00".
    if (text.find_first_not_of("-0.") == std::string::npos) text.erase(0, text[0] == '-' ? 1 : 0);
    return text;
}

std::string point(double x, double y) { return fixed(x, 2) + "," + fixed(y, 2); }

// "28.00 dB", or "none" where the figure has no value.
std::string figure_text(const std::optional<float>& value, int decimals, const char* unit) {
    if (!value || !std::isfinite(*value)) return "none";
    return fixed(*value, decimals) + " " + unit;
}

// Drops NaN and infinities, which would spoil the minimum, maximum and step search in scale_of,
// and clamps the rest. Code that draws a level takes it through here first.
std::optional<float> plottable(const std::optional<float>& level) {
    if (!level || !std::isfinite(*level)) return std::nullopt;
    return std::clamp(*level, -level_limit, level_limit);
}

// The level a stage's headroom is measured to: its OP1dB, or an ADC's full scale.
std::optional<float> limit_of(const lineup::Stage& stage) {
    // The full scale wins even where an ADC stage also has an OP1dB.
    return stage.adc ? std::optional<float>(stage.adc->FS) : stage.OP1dB;
}

// Each level line by node: 0 the chain input, k the output of stage k.
struct Lines {
    std::vector<std::optional<float>> pout, noise, im3, im2;
};

// Each list gets one entry for the input and one for each stage that has figures, so an index is a
// node number. With fewer figures than stages the lines simply end early, while node_x still
// spaces the nodes by the full stage count.
Lines lines_of(const LineupRun& lineup, float B) {
    Lines lines;
    lines.pout.push_back(plottable(lineup.settings.Pin));
    // The input's noise in B: the source's at Tsrc, before any stage adds its own.
    std::optional<float> input_noise;
    // A failure here costs only the first noise point: input_noise stays empty and the line begins
    // at a later node.
    try {
        input_noise = calc::noise_in_band_of(B, 0.0f, 0.0f, lineup.settings.tsrc());
    } catch (const RunFailure&) {
    }
    // Without any stage figures the noise line would be a lone dot at the input, so it is left
    // out.
    lines.noise.push_back(lineup.figures.stages.empty() ? std::nullopt : plottable(input_noise));
    // The products have no level at the chain input. The empty entries keep the index equal to the
    // node number; without them each stage's product would be drawn one node too far left.
    lines.im3.push_back(std::nullopt);
    lines.im2.push_back(std::nullopt);
    for (const lineup::StageFigures& stage : lineup.figures.stages) {
        lines.pout.push_back(plottable(stage.levels.Pout));
        lines.noise.push_back(plottable(stage.levels.Noise));
        lines.im3.push_back(plottable(stage.levels.IM3));
        lines.im2.push_back(plottable(stage.levels.IM2));
    }
    return lines;
}

// Whole steps of 10, 20, 50, 100, ... dBm, no more than most_ticks of them.
struct Scale {
    // These defaults stand when there is no level at all, and give ten steps. high must stay above
    // low, since y divides by their difference.
    double low = -100;
    double high = 0;
    double step = 10;

    // Linear from low at plot_bottom to high at plot_top. With the default scale, -50 dBm lies
    // halfway: 440 - 0.5 * 364 = 258.
    double y(float level) const {
        return plot_bottom - (static_cast<double>(level) - low) / (high - low) * (plot_bottom - plot_top);
    }
};

// Tries steps from the finest up and takes the first that needs no more than most_ticks. Levels
// from -117 to 12 need 14 steps of 10 (-120 to 20), which is too many, and then 7 steps of 20,
// which is taken.
Scale scale_of(const Lines& lines, const std::vector<lineup::Stage>& stages) {
    std::vector<float> levels;
    for (const auto* line : {&lines.pout, &lines.noise, &lines.im3, &lines.im2}) {
        for (const std::optional<float>& level : *line) {
            if (level) levels.push_back(*level);
        }
    }
    for (const lineup::Stage& stage : stages) {
        // The limits count as well, so that the OP1dB and full-scale bars fall inside the plot.
        if (const std::optional<float> level = plottable(limit_of(stage))) levels.push_back(*level);
    }
    Scale scale;
    if (levels.empty()) return scale;
    const auto [lowest, highest] = std::minmax_element(levels.begin(), levels.end());
    // The levels are clamped to level_limit, so a step is always found.
    for (double decade = 10;; decade *= 10) {
        for (const double factor : {1.0, 2.0, 5.0}) {
            const double step = decade * factor;
            scale.step = step;
            scale.low = std::floor(*lowest / step) * step;
            // At least one step high: a single level of -20 has the same floor and ceiling, and
            // would otherwise leave a range of zero.
            scale.high = std::max(std::ceil(*highest / step) * step, scale.low + step);
            if ((scale.high - scale.low) / step <= most_ticks) return scale;
        }
    }
}

double node_x(std::size_t node, std::size_t stages) {
    // With no stages the input is the only node, and the division below would be by zero.
    if (stages == 0) return plot_left;
    return plot_left + static_cast<double>(node) * (plot_right - plot_left) / static_cast<double>(stages);
}

// The text is escaped here but the attributes are written as given, so callers must pass finished
// markup there and no text from the lineup.
void add_text(std::string& out, double x, double y, std::string_view text, std::string_view attributes = {}) {
    out += "<text x=\"";
    out += fixed(x, 2);
    out += "\" y=\"";
    out += fixed(y, 2);
    out += '"';
    if (!attributes.empty()) {
        out += ' ';
        out += attributes;
    }
    out += '>';
    out += xml_text(text);
    out += "</text>\n";
}

void add_grid(std::string& out, const Scale& scale, std::size_t stages, const std::vector<lineup::Stage>& named) {
    out += "<g id=\"grid\" font-size=\"12\" fill=\"#303030\">\n";
    const int ticks = static_cast<int>(std::lround((scale.high - scale.low) / scale.step));
    // Runs to ticks inclusive, so both the bottom and the top edge get a line and a label.
    for (int k = 0; k <= ticks; ++k) {
        const double level = scale.low + k * scale.step;
        const double y = scale.y(static_cast<float>(level));
        out += "<g class=\"tick\"><line x1=\"" + fixed(plot_left, 2) + "\" y1=\"" + fixed(y, 2) + "\" x2=\"" +
               fixed(plot_right, 2) + "\" y2=\"" + fixed(y, 2) + "\" stroke=\"" + grid_colour + "\"/>";
        // y is the text's baseline; 4 units lower puts the middle of the digits about on the grid
        // line.
        out += "<text x=\"" + fixed(plot_left - 8, 2) + "\" y=\"" + fixed(y + 4, 2) + "\" text-anchor=\"end\">" +
               fixed(level, 0) + "</text></g>\n";
    }
    for (std::size_t node = 0; node <= stages; ++node) {
        const double x = node_x(node, stages);
        out += "<g class=\"node\"><line x1=\"" + fixed(x, 2) + "\" y1=\"" + fixed(plot_top, 2) + "\" x2=\"" +
               fixed(x, 2) + "\" y2=\"" + fixed(plot_bottom, 2) + "\" stroke=\"" + grid_colour + "\"/>";
        const std::string label = node == 0 ? "In" : std::to_string(node);
        out += "<text x=\"" + fixed(x, 2) + "\" y=\"" + fixed(plot_bottom + 18, 2) + "\" text-anchor=\"middle\">" +
               label + "</text>";
        // Node 0 is the input, so node k carries the name of stage k - 1 in the vector; named must
        // hold at least as many entries as stages.
        if (node > 0 && !named[node - 1].name.empty()) {
            out += "<text x=\"" + fixed(x, 2) + "\" y=\"" + fixed(plot_bottom + 34, 2) +
                   "\" text-anchor=\"middle\">" + xml_text(named[node - 1].name) + "</text>";
        }
        out += "</g>\n";
    }
    out += "<rect x=\"" + fixed(plot_left, 2) + "\" y=\"" + fixed(plot_top, 2) + "\" width=\"" +
           fixed(plot_right - plot_left, 2) + "\" height=\"" + fixed(plot_bottom - plot_top, 2) +
           "\" fill=\"none\" stroke=\"#808080\"/>\n";
    // The rotation centre repeats the text's own x and y, which turns the label in place; move one
    // and the other has to follow.
    add_text(out, 26, (plot_top + plot_bottom) / 2, "dBm",
             "text-anchor=\"middle\" transform=\"rotate(-90 26 " + fixed((plot_top + plot_bottom) / 2, 2) + ")\"");
    add_text(out, (plot_left + plot_right) / 2, plot_bottom + 56, "chain input and stage outputs",
             "text-anchor=\"middle\"");
    out += "</g>\n";
}

// One level line through the nodes that have the level, broken where one
// has none, with a dot on each point.
void add_line(std::string& out, const char* id, const char* colour, const std::vector<std::optional<float>>& levels,
              const Scale& scale, std::size_t stages) {
    std::string path, dots;
    bool drawing = false;
    for (std::size_t node = 0; node < levels.size(); ++node) {
        if (!levels[node]) {
            drawing = false;
            continue;
        }
        const double x = node_x(node, stages), y = scale.y(*levels[node]);
        // M starts a new piece after a gap and L continues one: levels at nodes 0, 1 and 3 give M,
        // L, M. The last piece has no length and draws no stroke, so only its dot shows that
        // point.
        path += std::string(path.empty() ? "" : " ") + (drawing ? "L" : "M") + point(x, y);
        dots += "<circle cx=\"" + fixed(x, 2) + "\" cy=\"" + fixed(y, 2) + "\" r=\"4\"/>";
        drawing = true;
    }
    // No points, no element: the id is present only when the line has something to show.
    if (path.empty()) return;
    out += "<g fill=\"" + std::string(colour) + "\"><path id=\"" + id + "\" d=\"" + path +
           "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2.5\" stroke-linejoin=\"round\"/>" + dots +
           "</g>\n";
}

// Goes over the stages three times: to find the smallest headroom, to draw the limit bars, which
// need no figures, and to mark headroom on top of the bars.
void add_stage_marks(std::string& out, const LineupRun& lineup, const Scale& scale) {
    const std::size_t stages = lineup.stages.size();
    std::optional<std::size_t> least;
    for (std::size_t k = 0; k < stages && k < lineup.figures.stages.size(); ++k) {
        const std::optional<float>& headroom = lineup.figures.stages[k].levels.Headroom;
        if (!plottable(headroom)) continue;
        // The strict comparison keeps the earliest stage on a tie.
        if (!least || *headroom < *lineup.figures.stages[*least].levels.Headroom) least = k;
    }
    for (std::size_t k = 0; k < stages; ++k) {
        const std::optional<float> limit = plottable(limit_of(lineup.stages[k]));
        if (!limit) continue;
        const double x = node_x(k + 1, stages), y = scale.y(*limit);
        if (lineup.stages[k].adc) {
            out += "<path class=\"full-scale\" d=\"M" + point(x - 12, y) + " L" + point(x + 12, y) + "\" stroke=\"" +
                   full_scale_colour + "\" stroke-width=\"3\" stroke-dasharray=\"3 2\"/>\n";
            add_text(out, x + 14, y + 4, "FS", "font-size=\"11\" fill=\"" + std::string(full_scale_colour) + "\"");
        } else {
            out += "<path class=\"op1db\" d=\"M" + point(x - 10, y) + " L" + point(x + 10, y) + "\" stroke=\"" +
                   op1db_colour + "\" stroke-width=\"4\"/>\n";
        }
    }
    for (std::size_t k = 0; k < stages && k < lineup.figures.stages.size(); ++k) {
        const calc::NodeLevels& levels = lineup.figures.stages[k].levels;
        const std::optional<float> pout = plottable(levels.Pout), op1db = plottable(limit_of(lineup.stages[k]));
        if (!pout || !op1db || !levels.Headroom) continue;
        const double x = node_x(k + 1, stages), y = scale.y(*pout);
        const bool adc = lineup.stages[k].adc.has_value();
        // An empty least equals no k, so nothing is marked when no stage has a finite headroom.
        if (least == k) {
            // On the left of the stage, clear of the legend.
            // An ADC's headroom is to the peak of the two tones, 20 lg 2 above one.
            const double from = adc ? scale.y(plottable(*pout + two_tone_peak_db).value_or(*pout)) : y;
            const double side = x - 16;
            out += "<path id=\"least-headroom\" d=\"M" + point(side, from) + " L" + point(side, scale.y(*op1db)) +
                   "\" stroke=\"" + headroom_colour + "\" stroke-width=\"1.5\" stroke-dasharray=\"4 3\"/>\n";
            add_text(out, side - 4, (from + scale.y(*op1db)) / 2 + 4,
                     "headroom " + fixed(*levels.Headroom, 1) + " dB",
                     "font-size=\"11\" text-anchor=\"end\" fill=\"" + std::string(headroom_colour) + "\"");
        }
        // A headroom of exactly zero is not yet past the limit. This test is separate from the one
        // above, so one stage can carry both marks.
        if (*levels.Headroom < 0.0f) {
            out += "<circle class=\"past-op1db\" cx=\"" + fixed(x, 2) + "\" cy=\"" + fixed(y, 2) +
                   "\" r=\"9\" fill=\"none\" stroke=\"" + past_colour + "\" stroke-width=\"2\"/>\n";
            add_text(out, x, y - 14, adc ? "clips" : "past OP1dB",
                     "font-size=\"11\" text-anchor=\"middle\" fill=\"" + std::string(past_colour) + "\"");
        }
    }
}

// Lists entries by the same conditions that decide what is drawn: signal, IM3 and headroom entries
// depend on Pin, IM2 on the caller's flag.
void add_legend(std::string& out, const LineupRun& lineup, float B, bool with_im2) {
    struct Entry {
        const char* colour;
        std::string text;
        const char* sample;  // the attributes of the sample's line or mark
    };
    const std::string noise = "Noise in B = " + fixed(B, 3) + " kHz";
    std::vector<Entry> entries;
    const bool with_pin = lineup.settings.Pin.has_value();
    if (with_pin) entries.push_back({pout_colour, "Pout, one tone", "stroke-width=\"2.5\""});
    entries.push_back({noise_colour, noise, "stroke-width=\"2.5\""});
    if (with_pin) entries.push_back({im3_colour, "IM3 product", "stroke-width=\"2.5\""});
    if (with_im2) entries.push_back({im2_colour, "IM2 product", "stroke-width=\"2.5\""});
    // Only the last stage is asked for an ADC; the empty check must come first, because back()
    // needs an element.
    const bool adc = !lineup.stages.empty() && lineup.stages.back().adc;
    entries.push_back({op1db_colour, "OP1dB of the stage", "stroke-width=\"4\""});
    if (adc) entries.push_back({full_scale_colour, "Full scale of the ADC", "stroke-width=\"3\" stroke-dasharray=\"3 2\""});
    if (with_pin) {
        entries.push_back({headroom_colour, "Smallest headroom", "stroke-width=\"1.5\" stroke-dasharray=\"4 3\""});
        entries.push_back({past_colour, adc ? "Past OP1dB, or clipping" : "Past its OP1dB (circled)", "stroke-width=\"2\""});
    }
    out += "<g id=\"legend\" font-size=\"12\" fill=\"#202020\">\n";
    double y = plot_top + 8;
    for (const Entry& entry : entries) {
        out += "<line x1=\"" + fixed(legend_left, 2) + "\" y1=\"" + fixed(y, 2) + "\" x2=\"" +
               fixed(legend_left + 28, 2) + "\" y2=\"" + fixed(y, 2) + "\" stroke=\"" + entry.colour + "\" " +
               entry.sample + "/>\n";
        add_text(out, legend_left + 36, y + 4, entry.text);
        y += 22;
    }
    if (!with_pin) {
        // SVG text does not wrap, so the note is placed as two separate lines.
        add_text(out, legend_left, y + 4, "Pin gives the signal,");
        add_text(out, legend_left, y + 20, "IM3 and headroom lines");
    }
    out += "</g>\n";
}

}  // namespace

// The scale has to be complete before anything is drawn, since every level's height is read from
// it.
std::string svg_lineup_report(const LineupRun& lineup, float B) {
    const Lines lines = lines_of(lineup, B);
    const Scale scale = scale_of(lines, lineup.stages);
    const lineup::Figures& f = lineup.figures;
    const std::size_t stages = lineup.stages.size();

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + fixed(width, 0) + "\" height=\"" +
           fixed(height, 0) + "\" viewBox=\"0 0 " + fixed(width, 0) + " " + fixed(height, 0) +
           "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\">\n";
    out += "<title>noimd level diagram</title>\n";
    out += "<rect width=\"" + fixed(width, 0) + "\" height=\"" + fixed(height, 0) + "\" fill=\"#ffffff\"/>\n";
    add_text(out, 20, 30,
             "Level diagram: G " + figure_text(f.G, 2, "dB") + ", NF " + figure_text(f.NF, 2, "dB") + ", IIP3 " +
                 figure_text(f.IIP3, 1, "dBm") + ", sensitivity " + figure_text(f.Sensitivity, 1, "dBm"),
             "id=\"title\" font-size=\"17\" font-weight=\"bold\" fill=\"#000000\"");
    const std::string pin = lineup.settings.Pin ? "Pin " + figure_text(lineup.settings.Pin, 1, "dBm") +
                                                      " (each of two tones)"
                                                : std::string("Pin not set");
    std::string settings = "B " + fixed(B, 3) + " kHz, " + pin + ", SNR " + fixed(lineup.settings.snr(), 1) +
                           " dB, " + std::to_string(stages) + (stages == 1 ? " stage" : " stages");
    // When the figures carry a failure, its reason joins the settings line, and whatever levels
    // exist are still drawn.
    if (!f.failure.empty()) settings += "; " + f.failure;
    add_text(out, 20, 52, settings, "font-size=\"12\" fill=\"#404040\"");

    // Painted from back to front: the grid lies under the lines, Pout over noise and products, and
    // the stage marks over them all.
    add_grid(out, scale, stages, lineup.stages);
    add_line(out, "noise", noise_colour, lines.noise, scale, stages);
    add_line(out, "im3", im3_colour, lines.im3, scale, stages);
    add_line(out, "im2", im2_colour, lines.im2, scale, stages);
    add_line(out, "pout", pout_colour, lines.pout, scale, stages);
    add_stage_marks(out, lineup, scale);
    // Tests whether a level is present, not its value, so a product at 0 dBm counts too; add_line
    // draws the IM2 path in exactly these cases.
    const bool with_im2 = std::any_of(lines.im2.begin(), lines.im2.end(), [](const auto& level) { return level; });
    add_legend(out, lineup, B, with_im2);
    out += "</svg>\n";
    return out;
}

}  // namespace noimd
