#pragma once
// The receiver lineup: up to 12 stages with a name, a gain, a noise figure
// and an optional IIP3, and the figures the page shows for them.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "calc/formulas/lineup_cascade.h"

namespace noimd::lineup {

inline constexpr std::size_t max_stages = 12;
inline constexpr std::size_t name_limit = 10;

struct Stage {
    std::string name;  // printable ASCII, at most 10 characters
    float G = 0.0f;    // dB
    float NF = 0.0f;   // dB
    std::optional<float> IIP3;  // dBm; none for a stage that does not limit
};

// Same names and bit for bit the same numbers.
bool same_stages(const std::vector<Stage>& a, const std::vector<Stage>& b);

// A name the page and the file accept: at most 10 characters 32 to 126.
bool acceptable_name(std::string_view name);

// Everything the page shows besides the inputs. A field that could not be
// computed is empty; `failure` then says why in one line (the first one).
struct Figures {
    std::vector<calc::CascadeStageResults> stages;
    std::optional<float> G, NF, T, IIP3, OIP3, Pn, DR;
    std::string failure;  // empty when nothing failed
};

// B is panel 2's bandwidth in kHz, for the chain's noise floor Pn and its
// dynamic range; both use panel 2's formulas. Never raises RunFailure.
Figures lineup_figures(const std::vector<Stage>& stages, float B);

}  // namespace noimd::lineup
