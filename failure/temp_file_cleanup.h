#pragma once
// A temporary file that a save has created and not yet renamed, published so
// that a fatal-signal handler can remove it. The directory's descriptor and
// the name are published before the file is created (with O_EXCL), so the
// handler never removes a file this process did not make, removes it in the
// directory the save checked (unlinkat) and never touches the heap.
#include <cstddef>

namespace noimd::failure {

// The longest name that can be published, terminating NUL included.
inline constexpr std::size_t temp_file_name_capacity = 4096;

// Publishes `name` (NUL-terminated) in the directory open as `directory` as
// the temporary file to remove on a fatal signal; the descriptor must stay
// open until the file is withdrawn. Returns false, publishing nothing, when
// the name is too long.
bool publish_temp_file(int directory, const char* name);
// The file was renamed or removed: nothing is left to clean up.
void withdraw_temp_file();
// Removes the published file, if any, and withdraws it. Async-signal-safe.
void remove_published_temp_file();

// For a run without the terminal (the command line's save): every fatal
// signal (fatal_signals.h) removes the published file and then ends the
// process as the signal would have; a signal inherited as ignored stays
// ignored. SIGXFSZ is ignored, so that a file-size limit makes a write fail
// with EFBIG instead of killing the process.
void install_fatal_signal_cleanup();

}  // namespace noimd::failure
