/*
 * Loads and saves the values file and words the notices about it. A load passes the bytes from
 * read_kept_file to read_values_from and turns the way that read stopped into an empty string or a
 * one-line notice. A save hands the text of write_form to replace_kept_file and lets a failure
 * pass to the caller, who can word it with save_failure_notice. Both kinds of notice are fitted to
 * the width by fit_notice.
 */
#include "store/saved_values_file.h"

#include <algorithm>
#include <string_view>

#include "console/printable.h"
#include "store/kept_file.h"

namespace noimd {
namespace {

// Shorter words for the system's longer reasons, so that the notice keeps
// its advice whole.
std::string_view short_reason(std::string_view reason) {
    static constexpr struct {
        std::string_view system, shorter;
    } shorter[] = {
        {"No space left on device", "Disk full"},
        {"No such file or directory", "No such file"},
        {"Too many levels of symbolic links", "Link loop"},
        {"Operation not permitted", "Not permitted"},
        {"File name too long", "Name too long"},
        {"Disk quota exceeded", "Quota exceeded"},
        {"Stale file handle", "Stale file"},
        {"File changed during the save", "File changed"},
        {"Locked by another save", "Locked"},
    };
    // Only an exact match is replaced. The view returned points into the table or into the
    // caller's own text, which must outlive it.
    for (const auto& entry : shorter)
        if (reason == entry.system) return entry.shorter;
    return reason;
}

bool continues_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The last `length` bytes of `text`, or its first, moved so as not to split
// a UTF-8 character.
std::string_view end_part(std::string_view text, std::size_t length) {
    // Needs length <= text.size(), or the subtraction wraps; shortened calls it only for longer
    // texts. Moving forward can only make the part shorter.
    std::size_t start = text.size() - length;
    while (start < text.size() && continues_character(text[start])) ++start;
    return text.substr(start);
}
std::string_view start_part(std::string_view text, std::size_t length) {
    while (length > 0 && length < text.size() && continues_character(text[length])) --length;
    return text.substr(0, length);
}

// `text` in at most `room` bytes; "..." marks what was left out, at the
// start (`keep_end`) or at the end.
std::string shortened(std::string_view text, std::size_t room, bool keep_end) {
    if (text.size() <= room) return std::string(text);
    // With room for three bytes or fewer the dots would leave no text, so they are omitted.
    if (room <= 3) return std::string(keep_end ? end_part(text, room) : start_part(text, room));
    return keep_end ? "..." + std::string(end_part(text, room - 3)) : std::string(start_part(text, room - 3)) + "...";
}

// name + before + reason + after in notice_width columns: the reason gives
// way first, then the name (its end, the file's own name, stays). The name
// is shown with its control characters escaped.
std::string fit_notice(std::string_view path, std::string_view before, std::string_view reason,
                       std::string_view after) {
    // Escaped before measuring, since escapes can lengthen the name.
    const std::string name = console::printable_whole(path);
    const std::size_t fixed = before.size() + after.size();
    // The sizes are unsigned: fixed text wider than the notice must give 0, not a wrapped huge
    // room.
    const std::size_t room = notice_width > fixed ? notice_width - fixed : 0;
    if (name.size() + reason.size() > room) reason = short_reason(reason);
    std::string shown_name(name);
    if (shown_name.size() + reason.size() > room) {
        // The reason keeps up to 24 bytes and the name gets the rest, but at least 12. A save
        // notice has 50 bytes of fixed text and so 30 of room: a 17-byte reason leaves a long name
        // 13, while a 24-byte one leaves 6, raised to 12, and is itself cut to 18.
        const std::size_t kept_reason = std::min<std::size_t>(reason.size(), 24);
        shown_name = shortened(name, std::max<std::size_t>(room > kept_reason ? room - kept_reason : 0, 12),
                               true);
    }
    const std::size_t reason_room = room > shown_name.size() ? room - shown_name.size() : 0;
    std::string notice = shown_name;
    notice += before;
    notice += shortened(reason, reason_room, false);
    notice += after;
    // Needed only when the fixed text leaves less room than the 12 bytes a name may take.
    if (notice.size() > notice_width) notice = std::string(start_part(notice, notice_width));
    return notice;
}

// "values 3 to 17 start from 0", or the one value.
std::string zeros_from(int first) {
    if (first == SavedValues::count) return "value " + std::to_string(first) + " starts from 0";
    return "values " + std::to_string(first) + " to " + std::to_string(SavedValues::count) + " start from 0";
}

}  // namespace

std::string load_values(SavedValues& values, const std::string& path, int* fields_read) {
    if (fields_read != nullptr) *fields_read = 0;
    const KeptFileContents file = read_kept_file(path);
    // Neither a missing nor an unreadable file writes to values, so the notice of zeros relies on
    // the caller passing zeros in.
    switch (file.status) {
        case KeptFileContents::Status::Missing:
            return {};
        case KeptFileContents::Status::Unreadable:
            return fit_notice(path, " unreadable (", file.reason, "): starting from zeros");
        case KeptFileContents::Status::Read:
        case KeptFileContents::Status::Cut:
            break;
    }
    const ValuesRead read =
        read_values_from(file.contents, values, file.status == KeptFileContents::Status::Cut);
    if (fields_read != nullptr) *fields_read = read.stored;
    const int next = read.stored + 1;
    switch (read.stop) {
        case ValuesRead::Stop::Complete:
        case ValuesRead::Stop::EndOfFile:
            return {};
        case ValuesRead::Stop::OutOfRange:
            // The message goes in as the fixed part with an empty reason, so only the name gives
            // way.
            return fit_notice(path, ": value " + std::to_string(next) + " out of range; " + zeros_from(next), "",
                              "");
        case ValuesRead::Stop::Cut:
            break;
    }
    return fit_notice(path, ": cut at 64 KiB before value " + std::to_string(next) + "; " + zeros_from(next), "",
                      "");
}

void save_values(const SavedValues& values, const std::string& path) {
    replace_kept_file(path, write_form(values));
}

std::string shortened_name(std::string_view name, std::size_t room) {
    return shortened(name, std::max<std::size_t>(room, 12), true);
}

std::string save_failure_notice(const std::string& path, std::string_view reason) {
    return fit_notice(path, " not saved: ", reason, ". F7 retries, Ctrl+C in an entry quits");
}

}  // namespace noimd
