#include "store/kept_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <new>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <algorithm>

#include "console/write_all.h"
#include "failure/run_failure.h"
#include "failure/temp_file_cleanup.h"
#include "store/path_walk.h"

namespace noimd {
namespace {

constexpr const char* not_regular = "Not a regular file";
constexpr const char* changed = "File changed during the save";
constexpr const char* locked = "Locked by another save";
// How long a save waits for another one (which may be stopped) to finish.
constexpr int lock_wait_ms = 2000;

std::string reason_of(int error) { return std::strerror(error); }

[[noreturn]] void fail(int error) { throw RunFailure(reason_of(error).c_str()); }
[[noreturn]] void fail(const char* reason) { throw RunFailure(reason); }

#ifdef NOIMD_TEST_PAUSES
// Test builds only: the process stops itself at the named point of a save
// when NOIMD_TEST_PAUSE names it, so that a test can act at exactly there;
// once, so that a save that passes the point again after a retry goes on.
void pause_point(const char* name) {
    static bool paused = false;
    const char* wanted = std::getenv("NOIMD_TEST_PAUSE");
    if (!paused && wanted != nullptr && std::strcmp(wanted, name) == 0) {
        paused = true;
        ::raise(SIGSTOP);
    }
}
#else
void pause_point(const char*) {}
#endif

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

KeptFileContents unreadable(std::string reason) {
    KeptFileContents result;
    result.status = KeptFileContents::Status::Unreadable;
    result.reason = std::move(reason);
    return result;
}

// Writes all of `bytes` at `offset`, counting in `written_total` how many
// went out before a failure: a write over the file's own old bytes must know
// how far it came to put them back. (A write into a new file has nothing to
// put back and uses console::write_all.)
void write_all_at(int fd, std::string_view bytes, off_t offset, std::size_t& written_total) {
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) fail(errno);
        if (written == 0) fail(EIO);
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
        written_total += static_cast<std::size_t>(written);
    }
}

void sync(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) fail(errno);
    }
}

// A file-size limit would let a write stop after its first bytes: refuse
// before anything is touched.
void check_size_limit(std::size_t length) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        length > limit.rlim_cur)
        fail(EFBIG);
}

// Reserves `length` bytes of the file, more than its old size, so that
// writing them cannot run out of space, without changing the size: until the
// new bytes are written the file reads as before. Where the file system
// cannot reserve without growing the file, the part beyond the old end is
// reserved by posix_fallocate, whose emulation fills it with zero bytes
// (which end what a reader takes of the file) and grows the file.
int reserve(int fd, off_t length, off_t old_size) {
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length) == 0) return 0;
    if (errno != EOPNOTSUPP && errno != ENOSYS) return errno;
    const int error = ::posix_fallocate(fd, old_size, length - old_size);
    if (error != 0) (void)!::ftruncate(fd, old_size);  // the emulation may have grown it
    return error;
}

// Replaces the contents of the open, locked file `fd` of `old_size` bytes
// where it stands. The new text goes out in one write, padded with line
// feeds (empty lines, which the readers pass over) to the old length or to
// the readers' bound, whichever is smaller: a reader takes no more than that
// of a file, so the old bytes beyond it are never read as part of the new
// text, and the save needs memory for that much at most whatever the old
// size. The write is synced, and only then is the file cut to the new
// length: at every moment it reads as the old text or as the new one.
void write_in_place(int fd, off_t old_size, std::string_view contents) {
    const auto length = static_cast<off_t>(contents.size());
    const off_t padded = std::max(length, std::min(old_size, static_cast<off_t>(kept_file_bound)));
    check_size_limit(static_cast<std::size_t>(padded));
    if (length > old_size) {
        if (const int error = reserve(fd, length, old_size); error != 0) fail(error);
    }
    std::string text(contents);
    text.append(static_cast<std::size_t>(padded - length), '\n');

    // The old bytes the new ones cover, to put back should a write stop half way.
    std::string before(text.size(), '\0');
    const ssize_t kept = ::pread(fd, before.data(), before.size(), 0);
    before.resize(kept > 0 ? static_cast<std::size_t>(kept) : 0);

    std::size_t written = 0;
    try {
        write_all_at(fd, text, 0, written);
    } catch (const RunFailure&) {
        if (written > 0 && before.size() >= written) {
            std::size_t ignored = 0;
            try {
                write_all_at(fd, std::string_view(before).substr(0, written), 0, ignored);
            } catch (const RunFailure&) {
            }
        }
        throw;
    }
    sync(fd);
    pause_point("in-place-written");
    if (old_size > length && ::ftruncate(fd, length) != 0) fail(errno);
    sync(fd);
}

volatile sig_atomic_t lock_wait_over = 0;
void on_lock_alarm(int) { lock_wait_over = 1; }

// The moment by which a save gives up waiting for other saves: its lock
// waits and its retries after another save's rename all count against it.
using Deadline = std::chrono::steady_clock::time_point;

long milliseconds_left(Deadline deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return std::max<long>(left.count(), 0);
}

// Takes the write lock of the open file description `fd` (so that another
// save, in this process or another, waits), waiting until `deadline` at
// most: an alarm interrupts the wait, and repeats in case it came just
// before it. A system without such locks for this file saves without one.
void lock_for_the_save(int fd, Deadline deadline) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return;
    if (errno != EAGAIN && errno != EACCES) {
        if (errno == ENOLCK || errno == EINVAL) return;
        fail(errno);
    }
    const long wait_ms = milliseconds_left(deadline);
    if (wait_ms == 0) fail(locked);
    struct sigaction quiet {}, old_action {};
    quiet.sa_handler = on_lock_alarm;
    sigemptyset(&quiet.sa_mask);
    lock_wait_over = 0;
    ::sigaction(SIGALRM, &quiet, &old_action);
    itimerval timer{}, old_timer{};
    timer.it_value.tv_sec = wait_ms / 1000;
    timer.it_value.tv_usec = (wait_ms % 1000) * 1000;
    timer.it_interval.tv_usec = 50 * 1000;
    ::setitimer(ITIMER_REAL, &timer, &old_timer);
    int error = 0;
    for (;;) {
        if (lock_wait_over) {
            error = EAGAIN;
            break;
        }
        if (::fcntl(fd, F_OFD_SETLKW, &lock) == 0) break;
        if (errno != EINTR) {
            error = errno;
            break;
        }
    }
    const itimerval off{};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &old_action, nullptr);
    if (old_timer.it_value.tv_sec != 0 || old_timer.it_value.tv_usec != 0) ::setitimer(ITIMER_REAL, &old_timer, nullptr);
    if (error == 0 || error == ENOLCK) return;
    if (error == EAGAIN) fail(locked);
    fail(error);
}

mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Six characters for a temporary name, from the system's entropy (or, where
// that is missing, the clock and the pid).
std::string random_suffix() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6] = {};
    if (::getentropy(bytes, sizeof bytes) != 0) {
        static unsigned counter = 0;
        unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u + static_cast<unsigned>(::time(nullptr)) +
                        ++counter * 40503u;
        for (unsigned char& byte : bytes) {
            seed = seed * 1103515245u + 12345u;
            byte = static_cast<unsigned char>(seed >> 16);
        }
    }
    std::string suffix;
    for (unsigned char byte : bytes) suffix += letters[byte % (sizeof letters - 1)];
    return suffix;
}

// The new file beside the old one, in the directory the walk reached. Its
// name is published for the fatal-signal handler before the file is
// created, and the file is removed again unless it was renamed.
class TempFile {
public:
    TempFile(int directory, const std::string& beside) : directory_(directory) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            name_ = beside + "." + random_suffix();
            if (!failure::publish_temp_file(directory_, name_.c_str())) {
                errno = ENAMETOOLONG;
                break;
            }
            fd_ = ::openat(directory_, name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                           0600);
            if (fd_ >= 0) return;
            const int error = errno;
            failure::withdraw_temp_file();
            errno = error;
            if (error != EEXIST) break;
        }
        name_.clear();
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() { remove(); }

    int fd() const { return fd_; }
    void close() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) fail(errno);
    }
    void remove() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (!name_.empty()) {
            ::unlinkat(directory_, name_.c_str(), 0);
            failure::withdraw_temp_file();
            name_.clear();
        }
    }
    // Renames the file to `target` in the same directory; `replace`: over
    // the file there, else only where there is still nothing. 0, or the
    // error that refused it (the file then stays to be removed).
    int rename_to(const std::string& target, bool replace) {
        int result = 0;
        if (replace) {
            result = ::renameat(directory_, name_.c_str(), directory_, target.c_str());
        } else {
            result = ::renameat2(directory_, name_.c_str(), directory_, target.c_str(), RENAME_NOREPLACE);
            if (result != 0 && errno == EINVAL)
                result = ::renameat(directory_, name_.c_str(), directory_, target.c_str());
        }
        if (result != 0) return errno;
        failure::withdraw_temp_file();
        name_.clear();
        return 0;
    }

private:
    int directory_;
    std::string name_;
    int fd_ = -1;
};

// The owner and the group of the old file, each where the system lets us
// keep it.
void keep_ownership(int fd, const struct stat& old) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) return;
    const uid_t owner = made.st_uid == old.st_uid ? static_cast<uid_t>(-1) : old.st_uid;
    const gid_t group = made.st_gid == old.st_gid ? static_cast<gid_t>(-1) : old.st_gid;
    if (owner == static_cast<uid_t>(-1) && group == static_cast<gid_t>(-1)) return;
    if (::fchown(fd, owner, group) == 0) return;
    if (group != static_cast<gid_t>(-1)) (void)!::fchown(fd, static_cast<uid_t>(-1), group);
    if (owner != static_cast<uid_t>(-1)) (void)!::fchown(fd, owner, static_cast<gid_t>(-1));
}

void sync_directory(int directory) {
    Descriptor opened(::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The rename is done; a directory that cannot be synced is no failure
    // of the save.
    if (opened.get() >= 0) ::fsync(opened.get());
}

// What stands at `name` in `directory` without following it: false when
// nothing does.
bool stat_name(int directory, const std::string& name, struct stat& status) {
    if (::fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) return true;
    if (errno != ENOENT) fail(errno);
    return false;
}

// The file a save replaces, open for writing and locked, with its status
// as it stands once the lock is held.
struct LockedFile {
    Descriptor file;
    struct stat status {};
};

// Opens and locks the regular file at `name`, after the checks a save makes
// on it. Another save may replace the file between the check and the open,
// or while this one waits for the lock: then the file now at the name is
// taken instead, until `deadline`.
std::optional<LockedFile> open_locked(int directory, const std::string& name, Deadline deadline) {
    for (;;) {
        struct stat old {};
        if (!stat_name(directory, name, old)) return std::nullopt;
        // The walk saw no link here: one put there since is not followed.
        if (S_ISLNK(old.st_mode)) fail(changed);
        if (S_ISDIR(old.st_mode)) fail(EISDIR);
        if (!S_ISREG(old.st_mode)) fail(not_regular);
        // A file its owner made read-only is not replaced behind their back.
        if (::faccessat(directory, name.c_str(), W_OK, AT_EACCESS) != 0) fail(errno);
        pause_point("checked");
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        int fd = ::openat(directory, name.c_str(), O_RDWR | flags);
        if (fd < 0 && errno == EACCES) fd = ::openat(directory, name.c_str(), O_WRONLY | flags);
        LockedFile locked_file{Descriptor(fd), {}};
        if (fd < 0) fail(errno);
        if (::fstat(fd, &locked_file.status) != 0) fail(errno);
        const bool renamed_since = !same_file(locked_file.status, old);
        if (!renamed_since) {
            lock_for_the_save(fd, deadline);
            pause_point("locked");
            struct stat now {};
            const bool named = stat_name(directory, name, now);
            if (named && same_file(now, locked_file.status)) {
                if (::fstat(fd, &locked_file.status) != 0) fail(errno);
                return locked_file;
            }
            if (!named) return std::nullopt;
        }
        // Another save's rename came in between: check the new file.
        if (milliseconds_left(deadline) == 0) fail(changed);
    }
}

// One try at the save. False when another save made the file after this one
// found none, so that it must start again and replace that file.
bool try_replace(const std::string& path, std::string_view contents, Deadline deadline) {
    const PathEnd end = walk_path(path);
    if (end.error != 0) fail(end.error);
    const int directory = end.directory.get();

    // The old file stays locked until the new one has taken its place.
    std::optional<LockedFile> old = open_locked(directory, end.name, deadline);
    const bool exists = old.has_value();

    const auto write_old_in_place = [&] {
        write_in_place(old->file.get(), old->status.st_size, contents);
        if (!old->file.close()) fail(errno);
        return true;
    };

    TempFile temp(directory, end.name);
    if (temp.fd() < 0) {
        const int error = errno;
        // The directory takes no new file; the file itself may still be written.
        if (exists && (error == EACCES || error == EPERM)) return write_old_in_place();
        fail(error);
    }
    if (exists) {
        keep_ownership(temp.fd(), old->status);
        struct stat made {};
        if (::fstat(temp.fd(), &made) != 0) fail(errno);
        // A new file in another group would lock the group out of a file it
        // shares: write the old one where it stands.
        if (made.st_gid != old->status.st_gid && (old->status.st_mode & S_IWGRP) != 0) {
            temp.remove();
            return write_old_in_place();
        }
    }
    const mode_t mode = exists ? (old->status.st_mode & 07777) : new_file_mode();
    if (::fchmod(temp.fd(), mode) != 0) fail(errno);
    if (!console::write_all(temp.fd(), contents)) fail(errno);
    sync(temp.fd());
    temp.close();
    pause_point("temporary-written");

    // Just before the rename: the name still leads to the locked file, or
    // still to nothing.
    if (exists) {
        struct stat named {};
        if (!stat_name(directory, end.name, named) || !same_file(named, old->status)) fail(changed);
    }
    const int error = temp.rename_to(end.name, exists);
    if (error == EEXIST && !exists) {
        if (milliseconds_left(deadline) == 0) fail(error);
        return false;
    }
    // A sticky directory lets only the file's owner replace it, though
    // others may write it: write it where it stands.
    if (exists && (error == EPERM || error == EACCES)) {
        temp.remove();
        return write_old_in_place();
    }
    if (error != 0) fail(error);
    sync_directory(directory);
    return true;
}

}  // namespace

KeptFileContents read_kept_file(const std::string& path) {
    const PathEnd end = walk_path(path, true, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (end.error == ENOENT) return {};
    if (end.error != 0) return unreadable(reason_of(end.error));
    if (end.open_error == ENOENT) return {};
    if (end.open_error != 0) return unreadable(reason_of(end.open_error));
    const Descriptor& file = end.file;
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return unreadable(reason_of(errno));
    if (!S_ISREG(status.st_mode)) return unreadable(not_regular);

    // One byte more than the bound tells a file that is longer. The buffer
    // starts at the size the file had (plus that byte) and grows only for a
    // file that grows meanwhile: a short file costs no 64 KiB of zeros.
    constexpr std::size_t most = kept_file_bound + 1;
    const auto size_seen = static_cast<std::size_t>(std::max<off_t>(status.st_size, 0));
    KeptFileContents result;
    result.contents.resize(std::min(size_seen, kept_file_bound) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == result.contents.size()) {
            if (have == most) break;
            result.contents.resize(std::min(2 * have, most));
        }
        const ssize_t got = ::read(file.get(), result.contents.data() + have, result.contents.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return unreadable(reason_of(errno));
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    result.status = have > kept_file_bound ? KeptFileContents::Status::Cut : KeptFileContents::Status::Read;
    result.contents.resize(std::min(have, kept_file_bound));
    return result;
}

bool reaches_other_than_a_file(const std::string& path) {
    const PathEnd end = walk_path(path);
    struct stat status {};
    if (end.error != 0 || ::fstatat(end.directory.get(), end.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode);
}

void replace_kept_file(const std::string& path, std::string_view contents) {
    const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lock_wait_ms);
    try {
        while (!try_replace(path, contents, deadline)) {
        }
    } catch (const std::bad_alloc&) {
        fail(ENOMEM);
    }
}

}  // namespace noimd
