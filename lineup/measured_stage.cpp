/*
 * Turns a panel's two figures into inputs of a lineup stage and words the outcome for the status
 * row. Each figure is first reduced to an optional value, so one loop serves both panels: a known
 * one is entered through the figure table and echoed in that table's format, an unknown one only
 * has its panel name collected. Which of the two texts stayed empty then decides the line
 * returned.
 */
#include "lineup/measured_stage.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "console/number_template.h"
#include "lineup/lineup_figure_table.h"

namespace noimd::lineup {

namespace {

// One figure of a panel and the stage input it becomes.
struct Measured {
    const char* panel_name;  // "IP3i"
    const char* stage_name;  // the stage input's row: "IIP3"
    const char* unit;
    std::optional<float> value;  // none when not known
};

// The value as the page shows that stage input.
std::string shown(const char* stage_name, float value) {
    // Cuts the template's leading blanks; min covers a text of blanks only, where npos as the
    // start would make substr throw.
    const std::string text = console::format_using(stage_figure(stage_name).number_template, value);
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

std::optional<float> known(bool is_known, float value) { return is_known ? std::optional<float>(value) : std::nullopt; }

}  // namespace

std::string take_measured_figures(Stage& stage, std::size_t number, MeasuringPanel panel, const SavedValues& values,
                                  const calc::DerivedResults& d) {
    const std::string label = "stage " + std::to_string(number);
    const std::string from = panel == MeasuringPanel::two_tone ? "panel 1" : "panel 3";
    if (stage.adc) return "Nothing taken: " + label + " is an ADC (G 0 dB, its NF from its noise)";
    // NF1 comes from the derived results, the other three values from the saved ones.
    const Measured figures[2] = {
        panel == MeasuringPanel::two_tone
            ? Measured{"G", "G", "dB", known(!d.stand_in(&SavedValues::G), values.G)}
            : Measured{"G1", "G", "dB", known(!d.stand_in(&SavedValues::G1), values.G1)},
        panel == MeasuringPanel::two_tone ? Measured{"IP3i", "IIP3", "dBm", known(d.IP3i_known, values.IP3i)}
                                          : Measured{"NF1", "NF", "dB", known(d.NF1_known, d.NF1)},
    };
    std::string taken;
    std::string unknown;
    for (const Measured& figure : figures) {
        if (!figure.value) {
            unknown += (unknown.empty() ? "" : " and ") + std::string(figure.panel_name);
            continue;
        }
        stage_figure(figure.stage_name).enter(stage, *figure.value);
        // Reached only with a known IP3i: a stage that gets just G keeps its OIP3 here.
        if (std::string_view(figure.stage_name) == "IIP3") stage.OIP3.reset();
        taken += (taken.empty() ? " " : " and ") + std::string(figure.stage_name) + " " +
                 shown(figure.stage_name, *figure.value) + " " + figure.unit;
    }
    if (taken.empty()) return "Nothing taken from " + from + ": " + unknown + " not known (typed, assigned or read)";
    // `taken` brings its own leading blank. With only NF1 unknown, stage 2 gives "Stage 2 took G
    // ... dB from panel 3; NF1 not known".
    std::string line = "Stage " + std::to_string(number) + " took" + taken + " from " + from;
    if (!unknown.empty()) line += "; " + unknown + " not known";
    return line;
}

}  // namespace noimd::lineup
