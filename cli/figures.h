#pragma once
// The figures a printed report names: every input, every result and the
// lineup's chain figures, each with its unit and where its value comes from.
// The JSON report writes its members and its units from this table, and
// --get looks its names up in it, so a figure added here is in both.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "calc/panels.h"
#include "calc/saved_values.h"
#include "lineup/lineup.h"

namespace noimd {

struct PrintRun;
struct LineupRun;

// Where a figure's value comes from, and so which calculation decides
// whether it has one.
enum class FigureSource {
    input,          // as loaded and assigned: always there
    imd,            // panel 1's results
    noise,          // panel 2's results
    dynamic_range,  // DR: there only when computed from two known figures
    yratio,         // panel 3's results
    lineup,         // the lineup's chain figures, named "lineup.NAME"
    lineup_setting, // the lineup's chain settings as in use, named "lineup.NAME"
};

struct Figure {
    const char* name;  // as the JSON names it, without the "lineup." prefix
    const char* unit;
    FigureSource source;
    // Exactly one of these holds the value.
    float SavedValues::*saved = nullptr;
    float calc::DerivedResults::*derived = nullptr;
    std::optional<float> lineup::Figures::*chain = nullptr;
    std::optional<float> (*setting)(const lineup::ChainSettings&) = nullptr;
};

// Inputs in file order, then the results, then the lineup's chain figures.
std::span<const Figure> figure_table();

// Whether the figure is one of the lineup's (a chain figure or a setting).
bool is_lineup_figure(const Figure& figure);

// "lineup.NF" for a lineup figure, else the name.
std::string figure_name(const Figure& figure);

// The figure of that name in any case ("pn", "LINEUP.nf"), or nullptr.
const Figure* find_figure(std::string_view name);

// Every name, ", " between them, for the usage error of an unknown one.
std::string figure_names();

// The value, or none when its calculation failed or left it empty (and for
// a lineup figure when there is no lineup).
std::optional<float> figure_value(const Figure& figure, const PrintRun& run, const LineupRun* lineup);
// The same for a lineup figure (is_lineup_figure).
std::optional<float> lineup_figure_value(const Figure& figure, const LineupRun& lineup);

// A stage's OIP3 in use: the one entered, or its IIP3 + G; none for a stage
// without an IP3 (or when that cannot be computed).
std::optional<float> stage_oip3(const lineup::Stage& stage, const lineup::StageFigures& figures);
// "IIP3" or "OIP3", as the stage's IP3 was entered; nullptr for none.
const char* ip3_entered(const lineup::Stage& stage);

// The unit of the members the lineup's stages hold beside the chain figures:
// each stage's shares of the chain's noise and 1/IIP3.
inline constexpr const char* share_unit = "%";

// The units of the levels at each stage's output, which have no chain figure.
struct NodeUnit {
    const char* name;
    const char* unit;
};
inline constexpr NodeUnit node_units[] = {{"Pout", "dBm"}, {"Noise", "dBm"}, {"IM3", "dBm"}, {"Headroom", "dB"}};

}  // namespace noimd
