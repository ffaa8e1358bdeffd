#pragma once
// The figures a printed report names: every input and every result of the
// main screen, each with its unit and where its value comes from, and the
// names --get takes, which reach the lineup's figures as well (their table
// is the lineup's own, lineup/lineup_figure_table.h). The JSON report
// writes its members and its units from this table, and --get looks its
// names up in it, so a figure added here is in both.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "calc/panels.h"
#include "calc/saved_values.h"
#include "lineup/lineup.h"
#include "lineup/lineup_figure_table.h"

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
};

struct Figure {
    const char* name;  // as the JSON names it
    const char* unit;
    FigureSource source;
    // Exactly one of these holds the value.
    float SavedValues::*saved = nullptr;
    float calc::DerivedResults::*derived = nullptr;
};

// Inputs in file order, then the results.
std::span<const Figure> figure_table();

// One name --get takes: a figure of the main screen, or one of the lineup's,
// of the chain ("lineup.NF") or of a stage ("lineup.3.IIP3run").
struct GetName {
    const Figure* figure = nullptr;                        // a main-screen figure, or
    const lineup::LineupFigure* lineup_figure = nullptr;   // a lineup figure
    std::size_t stage = 0;                                 // of stage K (from 1); 0 for the chain
};

// The figure of that name in any case ("pn", "LINEUP.nf", "lineup.3.iip3RUN"),
// or none; K runs from 1 to the most stages a lineup holds.
std::optional<GetName> find_figure(std::string_view name);

// The name as the manual page and the usage error write it.
std::string figure_name(const GetName& name);

// Every name, ", " between them, for the usage error of an unknown one; the
// stage figures as "lineup.K.NAME".
std::string figure_names();

// The value, or none when its calculation failed or left it empty.
std::optional<float> figure_value(const Figure& figure, const PrintRun& run);

// "IIP3" or "OIP3", as the stage's IP3 was entered; nullptr for none.
const char* ip3_entered(const lineup::Stage& stage);
// "IIP2" or "OIP2" in the same way.
const char* ip2_entered(const lineup::Stage& stage);

}  // namespace noimd
