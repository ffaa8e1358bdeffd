#include "store/path_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string_view>

namespace noimd {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

int Descriptor::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool Descriptor::close() {
    const int fd = release();
    return fd < 0 || ::close(fd) == 0;
}

namespace {

constexpr int most_links = 40;  // as the kernel allows

// The components of `text` in front of those still to walk; a trailing
// slash asks for a directory, as the name "." does.
void put_in_front(std::deque<std::string>& rest, std::string_view text) {
    std::deque<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t slash = text.find('/', start);
        if (slash == std::string_view::npos) slash = text.size();
        const std::string_view part = text.substr(start, slash - start);
        if (!part.empty() && part != ".") parts.emplace_back(part);
        start = slash + 1;
    }
    if (!text.empty() && text.back() == '/') parts.emplace_back(".");
    rest.insert(rest.begin(), parts.begin(), parts.end());
}

// A link that someone else put into a directory everybody may write to:
// following it would let them choose what we open.
bool planted(const struct stat& directory, const struct stat& link) {
    const bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
    return shared && link.st_uid != ::geteuid() && link.st_uid != directory.st_uid;
}

PathEnd stopped(int error) {
    PathEnd end;
    end.error = error;
    return end;
}

int open_root() { return ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC); }

}  // namespace

PathEnd walk_path(const std::string& path) { return walk_path(path, false, 0); }

PathEnd walk_path(const std::string& path, bool open_last, int open_flags) {
    if (path.empty()) return stopped(ENOENT);
    // The last component opened as the caller asked; a link there fails
    // with ELOOP and is then walked as any link is.
    const auto reached = [open_last, open_flags](Descriptor directory, std::string name) {
        PathEnd end{std::move(directory), std::move(name), 0, Descriptor(), 0};
        if (!open_last) return end;
        end.file = Descriptor(::openat(end.directory.get(), end.name.c_str(), open_flags | O_NOFOLLOW | O_CLOEXEC));
        if (end.file.get() < 0) end.open_error = errno;
        return end;
    };
    Descriptor directory(path.front() == '/' ? open_root() : ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0) return stopped(errno);
    std::deque<std::string> rest;
    put_in_front(rest, path);
    if (rest.empty()) rest.emplace_back(".");  // "/" itself
    int links = 0;
    while (!rest.empty()) {
        const std::string name = std::move(rest.front());
        rest.pop_front();
        const bool last = rest.empty();
        if (last && (name == "." || name == "..")) return reached(std::move(directory), name);
        if (name == "..") {
            Descriptor parent(::openat(directory.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (parent.get() < 0) return stopped(errno);
            directory = std::move(parent);
            continue;
        }
        if (last && open_last) {
            PathEnd end = reached(std::move(directory), name);
            if (end.open_error != ELOOP) return end;
            directory = std::move(end.directory);
        }
        Descriptor step(::openat(directory.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (step.get() < 0) {
            // The last name need not exist: a save makes it.
            if (last && errno == ENOENT) return reached(std::move(directory), name);
            return stopped(errno);
        }
        struct stat status {};
        if (::fstat(step.get(), &status) != 0) return stopped(errno);
        if (S_ISLNK(status.st_mode)) {
            if (++links > most_links) return stopped(ELOOP);
            struct stat holder {};
            if (::fstat(directory.get(), &holder) != 0) return stopped(errno);
            if (planted(holder, status)) return stopped(EACCES);
            // The link just checked, read through its own descriptor.
            std::string target(static_cast<std::size_t>(status.st_size) + 1, '\0');
            for (;;) {
                const ssize_t length = ::readlinkat(step.get(), "", target.data(), target.size());
                if (length < 0) return stopped(errno);
                if (static_cast<std::size_t>(length) < target.size()) {
                    target.resize(static_cast<std::size_t>(length));
                    break;
                }
                target.resize(target.size() * 2);
            }
            if (target.empty()) return stopped(ENOENT);
            if (target.front() == '/') {
                directory = Descriptor(open_root());
                if (directory.get() < 0) return stopped(errno);
            }
            put_in_front(rest, target);
            if (rest.empty()) rest.emplace_back(".");  // a link to "/"
            continue;
        }
        if (last) return reached(std::move(directory), name);
        if (!S_ISDIR(status.st_mode)) return stopped(ENOTDIR);
        directory = std::move(step);
    }
    return stopped(ENOENT);  // not reached: the last name returns above
}

}  // namespace noimd
