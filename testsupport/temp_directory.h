#pragma once
// A fresh directory under /tmp for one test or one benchmark run, removed
// with everything in it when the object goes (directories a test locked
// included).
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace noimd::testsupport {

class TempDirectory {
public:
    // `prefix` names the directory: /tmp/<prefix>.XXXXXX. Throws
    // std::runtime_error (with the reason) when mkdtemp fails.
    explicit TempDirectory(const std::string& prefix = "noimd-test");
    // When the tests run as root, the directory and everything write() and
    // make_directory() create in it belong to user and group `owner`, so
    // that a child that drops to that user can work there (root ignores
    // permission bits; the user does not).
    TempDirectory(const std::string& prefix, uid_t owner);
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of `name` in the directory; the directory itself for "".
    std::string file(const std::string& name) const {
        return name.empty() ? path_.string() : (path_ / name).string();
    }

    // Creates or replaces `name` with exactly `contents`, with `mode`.
    void write(const std::string& name, const std::string& contents, mode_t mode = 0644) const;
    void make_directory(const std::string& name, mode_t mode = 0755) const;
    // The bytes of `name`, empty when it cannot be read.
    std::string read(const std::string& name) const;
    // The names in `directory` (in this one for ""), sorted.
    std::vector<std::string> entries(const std::string& directory = "") const;
    // lstat() of `name`, zeros when it fails.
    struct stat status(const std::string& name) const;

private:
    void give_away(const std::string& name) const;

    std::filesystem::path path_;
    std::optional<uid_t> owner_;
};

// A new directory /tmp/<prefix>.XXXXXX that the caller removes; throws as
// TempDirectory does.
std::filesystem::path make_temp_directory(const std::string& prefix);

// The whole file as bytes, or nothing when it cannot be opened.
std::optional<std::string> read_file(const std::string& path);
// Creates or replaces the file with exactly `contents`.
void write_file(const std::string& path, const std::string& contents);

}  // namespace noimd::testsupport
