#include "store/kept_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "console/write_all.h"
#include "failure/run_failure.h"
#include "failure/temp_file_cleanup.h"

namespace noimd {
namespace {

constexpr const char* not_regular = "Not a regular file";
constexpr const char* changed = "File changed during the save";
constexpr int most_links = 40;  // as the kernel allows

std::string reason_of(int error) { return std::strerror(error); }

[[noreturn]] void fail(int error) { throw RunFailure(reason_of(error).c_str()); }
[[noreturn]] void fail(const char* reason) { throw RunFailure(reason); }

#ifdef NOIMD_TEST_PAUSES
// Test builds only: the process stops itself at the named point of a save
// when NOIMD_TEST_PAUSE names it, so that a test can act at exactly there.
void pause_point(const char* name) {
    const char* wanted = std::getenv("NOIMD_TEST_PAUSE");
    if (wanted != nullptr && std::strcmp(wanted, name) == 0) ::raise(SIGSTOP);
}
#else
void pause_point(const char*) {}
#endif

// Closes a descriptor when it goes out of scope, unless closed by hand.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now; a failed close means the data may not have reached the file.
    void close() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) fail(errno);
    }

private:
    int fd_;
};

// "dir/" for "dir/name", "" for a name in the current directory.
std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string directory_name(const std::string& path) {
    const std::string directory = directory_of(path);
    return directory.empty() ? "." : directory;
}

// A link that someone else put into a directory everybody may write to
// (sticky, like /tmp): following it would let them choose what we open.
bool planted(const std::string& link_path, const struct stat& link) {
    struct stat directory {};
    if (::stat(directory_name(link_path).c_str(), &directory) != 0) return true;
    const bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
    return shared && link.st_uid != ::geteuid() && link.st_uid != directory.st_uid;
}

// The name the chain of links at the last component of `path` ends at (it
// need not exist), or the error that stops following it.
struct LinkEnd {
    std::string name;
    int error = 0;
};

LinkEnd follow_links(const std::string& path) {
    std::string current = path;
    for (int hops = 0;; ++hops) {
        struct stat link {};
        // What lstat cannot see, open reports in its own words later.
        if (::lstat(current.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return {current, 0};
        if (hops == most_links) return {current, ELOOP};
        if (planted(current, link)) return {current, EACCES};
        std::string target(static_cast<std::size_t>(link.st_size) + 1, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0) return {current, errno};
        // A link that grew since lstat: read it again on the next round.
        if (static_cast<std::size_t>(length) >= target.size()) {
            --hops;
            continue;
        }
        target.resize(static_cast<std::size_t>(length));
        current = target.starts_with('/') ? target : directory_of(current) + target;
    }
}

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

mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A file-size limit would let a write stop after its first bytes: refuse
// before anything is touched.
void check_size_limit(std::size_t length) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        length > limit.rlim_cur)
        fail(EFBIG);
}

// Reserves `length` bytes of the file so that writing them cannot run out of
// space. The emulation that posix_fallocate falls back on, where the file
// system has no fallocate, writes a zero byte into each block it reserves, so
// it is only given the part beyond the old end, where no old byte stands.
int reserve(int fd, off_t length, off_t old_size) {
    if (::fallocate(fd, 0, 0, length) == 0) return 0;
    if (errno != EOPNOTSUPP && errno != ENOSYS) return errno;
    if (length <= old_size) return 0;
    const int error = ::posix_fallocate(fd, old_size, length - old_size);
    if (error != 0) (void)!::ftruncate(fd, old_size);  // the emulation may have grown it
    return error;
}

// Replaces the contents of the existing file `name` (which must still be the
// file `old` describes) where it stands: the new length is reserved first, the
// new bytes written from the start and synced, and only then is the file cut
// to the new length. Until the cut it holds the new line followed by the tail
// of the old one, which a reader never reaches after its seventeenth value.
void write_in_place(const std::string& name, const struct stat& old, std::string_view contents) {
    int fd = ::open(name.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    Descriptor file(fd);
    if (file.get() < 0) fail(errno);
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0) fail(errno);
    if (!same_file(opened, old)) fail(changed);
    if (!S_ISREG(opened.st_mode)) fail(not_regular);

    check_size_limit(contents.size());
    const auto length = static_cast<off_t>(contents.size());
    if (const int error = reserve(file.get(), length, opened.st_size); error != 0) fail(error);

    // The old bytes the new ones cover, to put back should a write stop half way.
    std::string before(contents.size(), '\0');
    const ssize_t kept = ::pread(file.get(), before.data(), before.size(), 0);
    before.resize(kept > 0 ? static_cast<std::size_t>(kept) : 0);

    std::size_t written = 0;
    try {
        write_all_at(file.get(), contents, 0, written);
    } catch (const RunFailure&) {
        if (written > 0 && before.size() >= written) {
            std::size_t ignored = 0;
            try {
                write_all_at(file.get(), std::string_view(before).substr(0, written), 0, ignored);
            } catch (const RunFailure&) {
            }
        }
        throw;
    }
    sync(file.get());
    pause_point("in-place-written");
    if (opened.st_size > length && ::ftruncate(file.get(), length) != 0) fail(errno);
    sync(file.get());
    file.close();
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

// The new file beside the old one. Its name is published for the
// fatal-signal handler before the file is created, and the file is removed
// again unless it was renamed.
class TempFile {
public:
    explicit TempFile(const std::string& beside) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = beside + "." + random_suffix();
            if (!failure::publish_temp_file(path_.c_str())) {
                errno = ENAMETOOLONG;
                break;
            }
            fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
            if (fd_ >= 0) return;
            const int error = errno;
            failure::withdraw_temp_file();
            errno = error;
            if (error != EEXIST) break;
        }
        path_.clear();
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
        if (!path_.empty()) {
            ::unlink(path_.c_str());
            failure::withdraw_temp_file();
            path_.clear();
        }
    }
    // Renames the file to `target`; `replace`: over the file there, else only
    // where there is still nothing.
    void rename_to(const std::string& target, bool replace) {
        int result = 0;
        if (replace) {
            result = ::rename(path_.c_str(), target.c_str());
        } else {
            result = ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
            if (result != 0 && errno == EINVAL) result = ::rename(path_.c_str(), target.c_str());
        }
        if (result != 0) fail(errno);
        failure::withdraw_temp_file();
        path_.clear();
    }

private:
    std::string path_;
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

void sync_directory(const std::string& name) {
    Descriptor directory(::open(directory_name(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The rename is done; a directory that cannot be synced is no failure
    // of the save.
    if (directory.get() >= 0) ::fsync(directory.get());
}

}  // namespace

KeptFileContents read_kept_file(const std::string& path) {
    const LinkEnd end = follow_links(path);
    if (end.error != 0) return unreadable(reason_of(end.error));

    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT) return {};
        return unreadable(reason_of(errno));
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return unreadable(reason_of(errno));
    if (!S_ISREG(status.st_mode)) return unreadable(not_regular);

    // One byte more than the bound tells a file that is longer.
    KeptFileContents result;
    result.contents.resize(kept_file_bound + 1);
    std::size_t have = 0;
    while (have < result.contents.size()) {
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

void replace_kept_file(const std::string& path, std::string_view contents) {
    const LinkEnd end = follow_links(path);
    if (end.error != 0) fail(end.error);

    // The file the path reaches, found by the kernel's own walk. O_PATH
    // opens no device and needs no permission on the file.
    struct stat old {};
    bool exists = false;
    {
        Descriptor reached(::open(path.c_str(), O_PATH | O_CLOEXEC));
        if (reached.get() >= 0) {
            if (::fstat(reached.get(), &old) != 0) fail(errno);
            exists = true;
        } else if (errno != ENOENT) {
            fail(errno);
        }
    }
    if (exists) {
        if (S_ISDIR(old.st_mode)) fail(EISDIR);
        if (!S_ISREG(old.st_mode)) fail(not_regular);
        struct stat named {};
        if (::lstat(end.name.c_str(), &named) != 0 || !same_file(named, old)) fail(changed);
        // A file its owner made read-only is not replaced behind their back.
        if (::faccessat(AT_FDCWD, end.name.c_str(), W_OK, AT_EACCESS) != 0) fail(errno);
    }

    TempFile temp(end.name);
    if (temp.fd() < 0) {
        const int error = errno;
        // The directory takes no new file; the file itself may still be written.
        if (exists && (error == EACCES || error == EPERM)) {
            write_in_place(end.name, old, contents);
            return;
        }
        fail(error);
    }
    if (exists) {
        keep_ownership(temp.fd(), old);
        struct stat made {};
        if (::fstat(temp.fd(), &made) != 0) fail(errno);
        // A new file in another group would lock the group out of a file it
        // shares: write the old one where it stands.
        if (made.st_gid != old.st_gid && (old.st_mode & S_IWGRP) != 0) {
            temp.remove();
            write_in_place(end.name, old, contents);
            return;
        }
    }
    const mode_t mode = exists ? (old.st_mode & 07777) : new_file_mode();
    if (::fchmod(temp.fd(), mode) != 0) fail(errno);
    if (!console::write_all(temp.fd(), contents)) fail(errno);
    sync(temp.fd());
    temp.close();
    pause_point("temporary-written");

    // Just before the rename: the name still leads to the file open reached,
    // or still to nothing.
    if (exists) {
        struct stat named {};
        if (::lstat(end.name.c_str(), &named) != 0 || !same_file(named, old)) fail(changed);
    }
    temp.rename_to(end.name, exists);
    sync_directory(end.name);
}

}  // namespace noimd
