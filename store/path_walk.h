#pragma once
// The walk from a path to the directory that holds its last component,
// component by component as the kernel would walk it, with one rule the
// kernel applies only where fs.protected_symlinks is set: a symbolic link
// that lies in a sticky, world-writable directory (such as /tmp) and belongs
// neither to this user nor to the directory's owner is never followed. The
// rule holds for every link met on the way, in the middle of the path, at its
// end and inside the targets of other links.
#include <string>

namespace noimd {

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();
    int get() const { return fd_; }
    int release();
    // Closes now; false (errno set) when the close failed, which may mean
    // written data did not reach the file.
    bool close();

private:
    int fd_ = -1;
};

// Where a path leads: an O_PATH descriptor of the directory that holds the
// last component and that component's name (which need not exist and is
// never a symbolic link when it does, unless it changed since), or the error
// that stopped the walk (`error` != 0). A walk asked to open what it reaches
// also gives that file's descriptor, or the error its open met
// (`open_error`, ENOENT where there is nothing of that name).
struct PathEnd {
    Descriptor directory;
    std::string name;
    int error = 0;
    Descriptor file;
    int open_error = 0;
};

// Walks `path` from the current directory (or from / for an absolute path).
// Every link, the last component's among them, is followed, at most 40 in
// all (then ELOOP); a planted link gives EACCES; ".." is taken from the
// directory reached so far. A path ending in "/" ends with the name ".".
// With `open_flags` (O_RDONLY counts: the flags are used where `open_last`),
// the last component is opened with them and O_NOFOLLOW in the same step that
// looks it up, so that the file is opened once, and never through a link the
// walk did not check.
PathEnd walk_path(const std::string& path);
PathEnd walk_path(const std::string& path, bool open_last, int open_flags);

}  // namespace noimd
