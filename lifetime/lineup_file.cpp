// The lineup file's access, kept in this one place: a read of at most 64 KiB
// of a regular file, and a write to a fresh file beside the old one that is
// renamed over it once complete.
#include "lifetime/lineup_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "failure/run_failure.h"
#include "lifetime/saved_values_file.h"
#include "lineup/lineup_file_form.h"

namespace noimd {

namespace {

// The limit is inclusive: a file of exactly 65536 bytes is accepted and one byte more is refused.
constexpr std::size_t read_limit = 64 * 1024;

std::string file_name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Owns a file descriptor and closes it on every way out of the scope, exceptions included. It
// cannot be copied, since two owners would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor over to the caller, who must close it; the destructor then finds -1 and
    // does nothing.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// The file's bytes, or a reason it was not read.
struct ReadResult {
    // Kept apart from `problem` because a file that does not exist yet is no error and raises no
    // notice.
    bool missing = false;
    std::string contents;
    std::string problem;
};

ReadResult read_bounded(const std::string& path) {
    ReadResult result;
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a named pipe, and
    // O_NOCTTY keeps a terminal from becoming the controlling one. Such files are then turned away
    // by the type check.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT) result.missing = true;
        else result.problem = "it could not be opened";
        return result;
    }
    struct stat status {};
    // Asking the open descriptor, not the path, means the file checked is the one that is read.
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        result.problem = "not a regular file";
        return result;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            result.problem = "a read failed";
            return result;
        }
        if (got == 0) break;
        result.contents.append(buffer, static_cast<std::size_t>(got));
        // An oversized file is refused whole, not cut. The bytes gathered so far stay in
        // `contents`, so callers must look at `problem` first.
        if (result.contents.size() > read_limit) {
            result.problem = "larger than 64 KiB";
            return result;
        }
    }
    return result;
}

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0) {
            if (errno == EINTR) continue;
            throw RunFailure("the lineup file could not be written");
        }
        // A write may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
}

}  // namespace

void load_lineup(lineup::LineupState& state, const std::string& path) {
    const ReadResult read = read_bounded(path);
    // A file that is there but unreadable still counts as existing; in that case the stages are
    // left as they were and only the notice changes.
    state.file_exists = !read.missing;
    if (read.missing) return;
    const std::string name = file_name_of(path);
    if (!read.problem.empty()) {
        state.file_notice = name + " was not read: " + read.problem;
        return;
    }
    lineup::ParsedLineup parsed = lineup::parse_lineup_file(read.contents);
    state.stages = std::move(parsed.stages);
    // `kept` holds the stages as last loaded or saved, and a completed save sets it in the same
    // way.
    state.kept = state.stages;
    state.file_notice = lineup::skipped_notice(name, parsed.skipped_lines);
}

void save_lineup(lineup::LineupState& state, const std::string& path) {
    if (!state.needs_saving()) return;
    const std::string contents = lineup::lineup_file_text(state.stages, number_text);
    // A fresh file of its own name beside the old one (never one that is
    // already there, nor a link planted in its place), with the old file's
    // permission bits.
    std::string temporary = path + ".XXXXXX";
    {
        // mkstemp replaces the X's in place, so from here on `temporary` is the real name that the
        // unlink and rename calls need. Being in the same directory keeps it on the same file
        // system, which rename requires.
        Descriptor file(::mkstemp(temporary.data()));
        if (file.get() < 0) throw RunFailure("the lineup file could not be created");
        struct stat old {};
        // mkstemp creates the file for its owner alone, so the mode is set explicitly: the old
        // file's bits, or 0644 when there is no old file.
        const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
        try {
            if (::fchmod(file.get(), mode) != 0) throw RunFailure("the lineup file could not be created");
            write_all(file.get(), contents);
            // The contents must reach the disk before the rename, or a crash could leave the final
            // name on an incomplete file.
            if (::fsync(file.get()) != 0) throw RunFailure("the lineup file could not be synced");
        } catch (const RunFailure&) {
            ::unlink(temporary.c_str());
            throw;
        }
        // Closed by hand because close can still report a failed write, which the destructor would
        // ignore. Releasing first prevents a second close.
        if (::close(file.release()) != 0) {
            ::unlink(temporary.c_str());
            throw RunFailure("the lineup file could not be written");
        }
    }
    // The rename swaps the files in one step, so a reader of the path finds either the old lineup
    // or the complete new one.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        throw RunFailure("the lineup file could not be replaced");
    }
    // Updated only after the rename: a save that throws earlier leaves the state as it was.
    state.kept = state.stages;
    state.file_exists = true;
    state.file_notice.clear();
}

}  // namespace noimd
