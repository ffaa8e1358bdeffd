#pragma once
// noimd.dat: one line of seventeen comma-separated numbers ended by CR LF,
// loaded at start and written by F7. The text form and the reader live in
// values_text.h and values_reader.h, the file access in kept_file.h.
#include <string>
#include <string_view>

#include "calc/saved_values.h"
#include "store/values_reader.h"
#include "store/values_text.h"

namespace noimd {

// Reads `path` (at most kept_file_bound bytes of a regular file) with the
// read rules into `values`. Never raises for the file: it returns the notice
// to show at start, or an empty string when there is nothing to say (no
// file, or a file that simply ends before the seventeenth value). A file that
// exists but cannot be read, a value out of range and a file cut by the bound
// before the seventeenth value each give a notice that says where the zeros
// start. `fields_read`, when given, gets how many values from the first on
// the file held and were read (0 for a missing or unreadable file; the value
// out of range, or cut, and those after it are not counted).
std::string load_values(SavedValues& values, const std::string& path, int* fields_read = nullptr);

// Replaces `path` with write_form(values) (replace_kept_file); on any failure
// the previous file stays as it was and RunFailure carries the reason in the
// system's words.
void save_values(const SavedValues& values, const std::string& path);

// The notice after a failed save of `path`, with the reason a RunFailure of
// save_values carried: "noimd.dat not saved: Permission denied. F7 retries,
// Ctrl+C in an entry quits". At most notice_width columns.
std::string save_failure_notice(const std::string& path, std::string_view reason);

// `name` in at most `room` bytes (and never less than 12): where it is
// longer its end, the file's own name, stays, with "..." in front of it.
std::string shortened_name(std::string_view name, std::size_t room);

// Every notice fits on the key bar row: a long reason (then a long name) is
// shortened, never wrapped.
inline constexpr std::size_t notice_width = 80;

}  // namespace noimd
