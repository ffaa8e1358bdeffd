// The lineup file's access: the same bounded read and safe replace as the
// values file (regular files only, the kernel's link rules, atomic rename or
// a safe in-place write).
#include "store/lineup_file.h"

#include "store/kept_file.h"
#include "console/path_name.h"
#include "lineup/lineup_file_form.h"

namespace noimd {

void load_lineup(lineup::LineupState& state, const std::string& path) {
    const KeptFileContents read = read_kept_file(path);
    state.file_exists = read.status != KeptFileContents::Status::Missing;
    const std::string name(console::file_name_of(path));
    switch (read.status) {
    case KeptFileContents::Status::Missing:
        return;
    case KeptFileContents::Status::Unreadable:
        state.file_notice = name + " was not read: " + read.reason;
        return;
    case KeptFileContents::Status::Cut:
        state.file_notice = name + " was not read: larger than 64 KiB";
        return;
    case KeptFileContents::Status::Read:
        break;
    }
    lineup::ParsedLineup parsed = lineup::parse_lineup_file(read.contents);
    if (parsed.unknown_version) {
        state.file_notice = name + " was not read: a newer lineup form than this program's";
        return;
    }
    state.stages = std::move(parsed.stages);
    state.kept = state.stages;
    state.settings = parsed.settings;
    state.kept_settings = state.settings;
    state.file_notice = lineup::skipped_notice(name, parsed.skipped_lines);
}

void save_lineup(lineup::LineupState& state, const std::string& path) {
    if (!state.needs_saving()) return;
    replace_kept_file(path, lineup::lineup_file_text(state.stages, state.settings));
    state.kept = state.stages;
    state.kept_settings = state.settings;
    state.file_exists = true;
    state.file_notice.clear();
}

}  // namespace noimd
