// Any bytes as the contents of noimd.lineup: the parser keeps at most 12
// stages with acceptable names, what it keeps survives being written and read
// again, and the page's figures for it never raise.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lineup/lineup_file_form.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace noimd::lineup;
    const ParsedLineup parsed = parse_lineup_file(std::string_view(reinterpret_cast<const char*>(data), size));
    if (parsed.stages.size() > max_stages) std::abort();
    for (const Stage& stage : parsed.stages) {
        if (!acceptable_name(stage.name)) std::abort();
    }
    // Seven digits do not bring every single back bit for bit, but a second
    // round changes nothing more and loses no stage.
    const ParsedLineup once = parse_lineup_file(lineup_file_text(parsed.stages));
    const ParsedLineup twice = parse_lineup_file(lineup_file_text(once.stages));
    if (once.stages.size() != parsed.stages.size() || !once.skipped_lines.empty()) std::abort();
    if (!same_stages(once.stages, twice.stages)) std::abort();
    for (float B : {0.0f, 10.0f}) static_cast<void>(lineup_figures(parsed.stages, B));
    return 0;
}
