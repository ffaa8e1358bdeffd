#pragma once
// A small file the program keeps between runs in the user's directory.
// Reading is bounded and touches nothing but a regular file; replacing it
// writes a new file beside the old one and renames it over, keeping mode,
// owner and group where the system allows it, and follows symbolic links only
// where the kernel would let this user follow them.
//
// Links: the path is walked component by component (store/path_walk.h), and
// every link on it is followed except one that lies in a sticky,
// world-writable directory (such as /tmp) and belongs neither to this user
// nor to the directory's owner, whatever the system's own protected_symlinks
// setting. The file the walk reaches is the one that is read or replaced, in
// the directory the walk checked.
#include <cstddef>
#include <string>
#include <string_view>

namespace noimd {

// Reads stop here; anything kept in such a file is far smaller.
inline constexpr std::size_t kept_file_bound = 64 * 1024;

struct KeptFileContents {
    enum class Status {
        Missing,     // no file (also a link to nothing)
        Read,        // `contents` is the whole file
        Unreadable,  // exists but cannot be opened or read, or is no regular file: `reason`
        Cut,         // longer than the bound: `contents` is its first kept_file_bound bytes
    };
    Status status = Status::Missing;
    std::string contents;
    std::string reason;  // in the system's words, e.g. "Permission denied"
};

// Opens `path` without blocking and without taking it as a controlling
// terminal; a FIFO, device or directory is unreadable, never read.
KeptFileContents read_kept_file(const std::string& path);

// Whether `path`, walked as a read walks it, reaches something that is no
// regular file (a directory, a device, a FIFO). False where it reaches a
// regular file or nothing, and where the walk stops (a planted link among
// others): reading the file then says why, in the words a read uses, so
// that nothing about a link's target shows that a read would not show.
bool reaches_other_than_a_file(const std::string& path);

// Replaces the file `path` reaches with `contents`. Only a regular file (or a
// new one) is written. The new bytes go to a temporary file beside it, which a
// fatal signal removes, and are renamed over the old file once synced; where
// the directory takes no new file or refuses the rename (a sticky directory
// lets only a file's owner replace it), or the file's group could not be kept
// on a group-writable file, the contents are replaced in place, padded with
// line feeds to the old length or to kept_file_bound, whichever is less,
// until they are synced, so that the file reads as before or as new at every
// moment, in memory bounded whatever the old size. The old file is locked (an
// open file description lock) from before its size is read to the end of the
// save, so two saves never mix; a save that finds it locked waits two seconds
// at most ("Locked by another save"), and one that finds the file replaced or
// made by another save meanwhile starts again on the new file within the same
// two seconds. A file the user may not write is left alone. On failure the
// old file is unchanged and RunFailure carries the reason in the system's
// words ("Permission denied", "No space left on device").
void replace_kept_file(const std::string& path, std::string_view contents);

}  // namespace noimd
