// The lineup file's access: the same bounded read and safe replace as the
// values file (regular files only, the kernel's link rules, atomic rename or
// a safe in-place write).
#include "store/lineup_file.h"

#include <string_view>

#include "console/printable.h"
#include "store/kept_file.h"
#include "console/path_name.h"
#include "lineup/lineup_file_form.h"

namespace noimd {
namespace {

// The text of the file as the lineup's form reads it: without a UTF-8
// byte-order mark at its start, as some editors write (noimd.dat skips one
// too), and without the zero bytes that a reservation of space beyond the
// old end leaves there on a file system that reserves by writing them (a
// save in place stopped before its new text went out).
std::string_view lineup_text(std::string_view contents) {
    if (contents.starts_with("\xEF\xBB\xBF")) contents.remove_prefix(3);
    const std::size_t last = contents.find_last_not_of('\0');
    contents = contents.substr(0, last == std::string_view::npos ? 0 : last + 1);
    return contents;
}

}  // namespace

void load_lineup(lineup::LineupState& state, const std::string& path) {
    const KeptFileContents read = read_kept_file(path);
    state.file_exists = read.status != KeptFileContents::Status::Missing;
    // Quoted in the notices with its control characters escaped.
    const std::string name = console::printable_whole(console::file_name_of(path));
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
    lineup::ParsedLineup parsed = lineup::parse_lineup_file(lineup_text(read.contents));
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
