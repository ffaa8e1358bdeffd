#pragma once
// One lineup stage as --stage gives it: comma-separated key=value pairs,
// "g=15,nf=1.5,iip3=5,op1db=18,name=LNA". The keys are the stage inputs of
// the lineup's figure table (g, nf, iip3, oip3, op1db) and name, in any case; g is required, at most one of iip3 and oip3,
// and nf may be left out only on a passive stage (g <= 0). name= comes last
// and takes the rest, commas included. Values are read by the number reader.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "lineup/lineup.h"

namespace noimd {

struct StageSpec {
    std::optional<lineup::Stage> stage;
    // Without the stage: why, as one line naming the stage by `number` and
    // the key ("--stage 2 'g=-7,iip3=10,oip3=3': iip3 and oip3 ...").
    std::string error;
};

// `number` is the stage's place in the lineup, from 1.
StageSpec read_stage_spec(std::string_view spec, std::size_t number);

// The start of every message about that stage: "--stage 2 'SPEC'".
std::string stage_spec_label(std::string_view spec, std::size_t number);

// "g, nf, iip3, oip3, op1db, iip2, oip2, name".
std::string stage_keys();

}  // namespace noimd
