#pragma once
// The --lineup --svg form of a print run: the lineup's level diagram as one
// standalone SVG document, for a report or a wiki page. The chain input and
// each stage output stand along the horizontal axis (stage numbers and
// names), dBm upward on a labelled grid; a line each for the signal Pout,
// the noise in B, the IM3 product and (where a stage has an IP2) the IM2
// product, each stage's OP1dB as a bar, the stage
// with the smallest headroom and every stage past its OP1dB marked; a legend
// and a title line with the chain's G, NF, IIP3 and sensitivity. Without Pin
// only the noise and the OP1dB bars are drawn, as on the page. No script and
// no outside file; every text in it is escaped.
//
// The parts a reader (or a test) looks for carry names: the paths "pout",
// "noise", "im3" and "im2" (M/L through their points, a gap where a level is
// missing), the groups of class "tick" (a grid line and its dBm label) and
// "node" (a vertical line and its label, "In" and then each stage), the
// bars of class "op1db", "least-headroom" and the circles of class
// "past-op1db".
#include <string>

#include "cli/print_run.h"

namespace noimd {

std::string svg_lineup_report(const LineupRun& lineup, float B);

}  // namespace noimd
