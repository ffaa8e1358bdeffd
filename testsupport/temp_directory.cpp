/*
 * Creates uniquely named directories under /tmp and fills, inspects and removes them for their
 * owner object. Names are resolved through file(), where an empty name means the directory itself.
 * Creation ends in give_away(), which changes ownership only when an owner was given and the
 * process runs as root.
 */
#include "testsupport/temp_directory.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace noimd::testsupport {

std::filesystem::path make_temp_directory(const std::string& prefix) {
    const std::string pattern = "/tmp/" + prefix + ".XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr)
        throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
    return std::filesystem::path(name.data());
}

TempDirectory::TempDirectory(const std::string& prefix) : path_(make_temp_directory(prefix)) {}

TempDirectory::TempDirectory(const std::string& prefix, uid_t owner)
    : path_(make_temp_directory(prefix)), owner_(owner) {
    give_away("");
}

TempDirectory::~TempDirectory() {
    // A directory a test made read-only would keep its entries.
    std::error_code ignored;
    // The iterator yields a directory before descending into it, so this chmod opens it in time
    // for the next step.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
        if (entry.is_directory() && !entry.is_symlink()) ::chmod(entry.path().c_str(), 0700);
    ::chmod(path_.c_str(), 0700);
    std::filesystem::remove_all(path_, ignored);
}

void TempDirectory::write(const std::string& name, const std::string& contents, mode_t mode) const {
    // The mode is set after the contents, so a read-only mode such as 0444 does not block the
    // writing of a new file.
    write_file(file(name), contents);
    ::chmod(file(name).c_str(), mode);
    give_away(name);
}

void TempDirectory::make_directory(const std::string& name, mode_t mode) const {
    ::mkdir(file(name).c_str(), mode);
    give_away(name);
}

std::string TempDirectory::read(const std::string& name) const { return read_file(file(name)).value_or(""); }

std::vector<std::string> TempDirectory::entries(const std::string& directory) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(file(directory)))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct stat TempDirectory::status(const std::string& name) const {
    struct stat s {};
    ::lstat(file(name).c_str(), &s);
    return s;
}

void TempDirectory::give_away(const std::string& name) const {
    // lchown changes a symbolic link itself, not its target; the one number serves as both user
    // and group.
    if (owner_ && ::geteuid() == 0 && ::lchown(file(name).c_str(), *owner_, *owner_) != 0)
        throw std::runtime_error("lchown " + file(name) + ": " + std::strerror(errno));
}

std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream contents;
    // An empty file sets the failure bit on contents, but str() still returns an empty string,
    // distinct from nullopt.
    contents << in.rdbuf();
    return contents.str();
}

void write_file(const std::string& path, const std::string& contents) {
    // The temporary stream closes at the end of this statement, so the bytes are handed over
    // before write() calls chmod.
    std::ofstream(path, std::ios::binary) << contents;
}

}  // namespace noimd::testsupport
