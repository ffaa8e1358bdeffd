// Any bytes as the contents of noimd.lineup (either form): the parser keeps
// at most 12 stages with acceptable names, never both IIP3 and OIP3 on one
// stage and never a Tphys not above 0; what it keeps, settings included,
// survives being written in today's form and read again; and the page's
// figures for it never raise.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lineup/lineup_file_form.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace noimd::lineup;
    const ParsedLineup parsed = parse_lineup_file(std::string_view(reinterpret_cast<const char*>(data), size));
    if (parsed.stages.size() > max_stages) std::abort();
    for (const Stage& stage : parsed.stages) {
        if (!acceptable_name(stage.name) || (stage.IIP3 && stage.OIP3)) std::abort();
    }
    if (parsed.settings.Tphys && !(*parsed.settings.Tphys > 0.0f)) std::abort();
    // Seven digits do not bring every single back bit for bit, but a second
    // round changes nothing more and loses no stage or setting.
    const auto text = [](const ParsedLineup& p) { return lineup_file_text(p.stages, p.settings); };
    const ParsedLineup once = parse_lineup_file(text(parsed));
    const ParsedLineup twice = parse_lineup_file(text(once));
    if (once.stages.size() != parsed.stages.size() || !once.skipped_lines.empty() || once.unknown_version) {
        std::abort();
    }
    if (once.settings.Pin.has_value() != parsed.settings.Pin.has_value() ||
        once.settings.SNR.has_value() != parsed.settings.SNR.has_value() ||
        once.settings.Tphys.has_value() != parsed.settings.Tphys.has_value()) {
        std::abort();
    }
    if (!same_stages(once.stages, twice.stages) || !same_settings(once.settings, twice.settings)) std::abort();
    for (float B : {0.0f, 10.0f}) static_cast<void>(lineup_figures(parsed.stages, parsed.settings, B));
    return 0;
}
