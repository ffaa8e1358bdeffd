// The lineup file's access: the same bounded read and safe replace as the
// values file (regular files only, the kernel's link rules, atomic rename or
// a safe in-place write).
#include "store/lineup_file.h"

#include <string_view>

#include "console/printable.h"
#include "store/kept_file.h"
#include "store/saved_values_file.h"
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
    // Quoted in the notices with its control characters escaped, and
    // shortened rather than the reason, which says what to do.
    const std::string name = console::printable_whole(console::file_name_of(path));
    const auto not_read = [&](std::string_view reason) {
        constexpr std::string_view was_not_read = " was not read: ";
        const std::size_t fixed = was_not_read.size() + reason.size();
        state.file_notice = shortened_name(name, lineup_notice_width > fixed ? lineup_notice_width - fixed : 0);
        state.file_notice.append(was_not_read).append(reason);
        constexpr std::string_view unsaved = " was not read: changes will not be saved";
        state.unsaved_notice = shortened_name(name, lineup_notice_width - unsaved.size());
        state.unsaved_notice.append(unsaved);
    };
    switch (read.status) {
    case KeptFileContents::Status::Missing:
        return;
    case KeptFileContents::Status::Unreadable:
        return not_read(read.reason);
    case KeptFileContents::Status::Cut:
        return not_read("larger than 64 KiB");
    case KeptFileContents::Status::Read:
        break;
    }
    lineup::ParsedLineup parsed = lineup::parse_lineup_file(lineup_text(read.contents));
    if (parsed.unknown_version) return not_read("a newer lineup form than this program's");
    state.stages = std::move(parsed.stages);
    state.kept = state.stages;
    state.settings = parsed.settings;
    state.kept_settings = state.settings;
    // Room for the first line numbers after the name.
    state.file_notice = lineup::skipped_notice(shortened_name(name, 40), parsed.skipped_lines);
}

bool save_lineup(lineup::LineupState& state, const std::string& path) {
    if (!state.needs_saving()) return true;
    if (state.file_unread()) return false;
    replace_kept_file(path, lineup::lineup_file_text(state.stages, state.settings));
    state.kept = state.stages;
    state.kept_settings = state.settings;
    state.file_exists = true;
    state.file_notice.clear();
    return true;
}

}  // namespace noimd
