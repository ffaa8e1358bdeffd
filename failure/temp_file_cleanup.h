#pragma once
// A temporary file that a save has created and not yet renamed, published so
// that a fatal-signal handler can remove it. The name is copied into static
// storage before the file is created (with O_EXCL), so the handler never
// removes a file this process did not make and never touches the heap.
#include <cstddef>

namespace noimd::failure {

// The longest name that can be published, terminating NUL included.
inline constexpr std::size_t temp_file_name_capacity = 4096;

// Publishes `path` (NUL-terminated) as the temporary file to remove on a
// fatal signal. Returns false, publishing nothing, when the name is too long.
bool publish_temp_file(const char* path);
// The file was renamed or removed: nothing is left to clean up.
void withdraw_temp_file();
// Removes the published file, if any, and withdraws it. Async-signal-safe.
void remove_published_temp_file();

}  // namespace noimd::failure
