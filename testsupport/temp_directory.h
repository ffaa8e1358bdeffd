#pragma once
// A fresh directory under /tmp for one test or one benchmark run, removed
// with everything in it when the object goes.
#include <filesystem>
#include <optional>
#include <string>

namespace noimd::testsupport {

class TempDirectory {
public:
    // `prefix` names the directory: /tmp/<prefix>.XXXXXX. Throws
    // std::runtime_error (with the reason) when mkdtemp fails.
    explicit TempDirectory(const std::string& prefix = "noimd-test");
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A new directory /tmp/<prefix>.XXXXXX that the caller removes; throws as
// TempDirectory does.
std::filesystem::path make_temp_directory(const std::string& prefix);

// The whole file as bytes, or nothing when it cannot be opened.
std::optional<std::string> read_file(const std::string& path);
// Creates or replaces the file with exactly `contents`.
void write_file(const std::string& path, const std::string& contents);

}  // namespace noimd::testsupport
