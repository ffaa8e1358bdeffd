#include "lifetime/saved_values_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <functional>
#include <system_error>

#include "failure/run_failure.h"

namespace noimd {

// ---------------------------------------------------------------- number text

namespace {

// The magnitude of a nonzero finite single as seven significant digits
// without trailing zeros (`digits`, n of them) times ten to the power `q`.
struct SevenDigits {
    std::string digits;
    int q = 0;
};

SevenDigits seven_digits(float magnitude) {
    // Sixteen significant digits first, rounded correctly from the exact
    // value; the rounding to seven then judges a tie on those sixteen.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, static_cast<double>(magnitude),
                                       std::chars_format::scientific, 15);
    // text: d.ddddddddddddddde[+-]xx
    std::string digits(1, text[0]);
    digits.append(text + 2, 15);
    int exponent = 0;
    std::from_chars(text + 18 + (text[18] == '+' ? 1 : 0), written.ptr, exponent);

    const bool round_up = digits[7] >= '5';  // a tie goes away from zero too
    digits.resize(7);
    if (round_up) {
        int i = 6;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
            digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++digits[static_cast<std::size_t>(i)];
        } else {
            digits = "1000000";
            ++exponent;
        }
    }
    std::size_t n = 7;
    while (n > 1 && digits[n - 1] == '0') --n;
    digits.resize(n);
    return {digits, exponent - static_cast<int>(n - 1)};
}

}  // namespace

std::string number_text(float value) {
    if (!std::isfinite(value)) throw RunFailure("number_text: not a finite value");
    if (value == 0.0f) return "0";  // negative zero too

    const auto [digits, q] = seven_digits(std::fabs(value));
    const int n = static_cast<int>(digits.size());
    std::string text = value < 0.0f ? "-" : "";
    if (std::abs(q) <= 7 && q + n <= 7) {
        if (q + n <= 0) {
            text += '.';
            text.append(static_cast<std::size_t>(-(q + n)), '0');
            text += digits;
        } else if (q >= 0) {
            text += digits;
            text.append(static_cast<std::size_t>(q), '0');
        } else {
            const auto whole = static_cast<std::size_t>(q + n);
            text += digits.substr(0, whole);
            text += '.';
            text += digits.substr(whole);
        }
    } else {
        text += digits[0];
        if (n > 1) {
            text += '.';
            text += digits.substr(1);
        }
        const int exponent = q + n - 1;
        text += exponent < 0 ? "E-" : "E+";
        const std::string exponent_digits = std::to_string(std::abs(exponent));
        if (exponent_digits.size() < 2) text += '0';
        text += exponent_digits;
    }
    return text;
}

std::string write_form(const SavedValues& values) {
    std::string line;
    for (int i = 0; i < SavedValues::count; ++i) {
        if (i > 0) line += ',';
        line += number_text(values.at(i));
    }
    return line + "\r\n";
}

// ---------------------------------------------------------------- reading

namespace {

constexpr int end_of_file = -1;
constexpr int ctrl_z = 26;  // ends the file wherever it stands

// The bytes of the file one at a time, fetched in chunks so that a load
// reads no further than the seventeenth value needs.
class FileBytes {
public:
    explicit FileBytes(std::function<std::string_view()> next_chunk)
        : next_chunk_(std::move(next_chunk)) {}

    int peek() {
        while (!ended_ && position_ == chunk_.size()) {
            chunk_ = next_chunk_();
            position_ = 0;
            if (chunk_.empty()) ended_ = true;
        }
        if (ended_) return end_of_file;
        const int byte = static_cast<unsigned char>(chunk_[position_]);
        if (byte == ctrl_z) {
            ended_ = true;
            return end_of_file;
        }
        return byte;
    }
    void advance() { ++position_; }

private:
    std::function<std::string_view()> next_chunk_;
    std::string_view chunk_;
    std::size_t position_ = 0;
    bool ended_ = false;
};

// Collects one field: everything up to a comma, blank or CR. NUL bytes are
// dropped; LF belongs to the field, and a CR straight after LF is dropped
// instead of ending it.
std::string collect_field(FileBytes& bytes) {
    std::string field;
    bool after_lf = false;
    for (;;) {
        const int byte = bytes.peek();
        if (byte == end_of_file || byte == ',' || byte == ' ') break;
        if (byte == '\r') {
            if (!after_lf) break;
            bytes.advance();
            after_lf = false;
            continue;
        }
        bytes.advance();
        if (byte == 0) continue;
        field += static_cast<char>(byte);
        after_lf = byte == '\n';
    }
    return field;
}

void consume_line_end(FileBytes& bytes) {
    bytes.advance();  // the CR
    if (bytes.peek() == '\n') bytes.advance();
}

// Consumes what ended a field; anything else stays to start the next one.
void consume_separator(FileBytes& bytes) {
    int byte = bytes.peek();
    if (byte == ' ') {
        while (bytes.peek() == ' ') bytes.advance();
        byte = bytes.peek();
    }
    if (byte == ',') {
        bytes.advance();
    } else if (byte == '\r') {
        consume_line_end(bytes);
    }
}

bool is_digit(char c, int base) {
    if (c >= '0' && c <= '9') return c - '0' < base;
    if (base != 16) return false;
    return (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A single-precision result of from_chars; a value beyond the single range
// fails, one too small for it (`tiny`) becomes a zero of its sign.
float checked_single(std::string_view text, std::chars_format format, bool tiny) {
    float value = 0.0f;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, format);
    if (result.ec == std::errc::result_out_of_range) {
        if (!tiny) throw RunFailure("read_values: overflow");
        return text.starts_with('-') ? -0.0f : 0.0f;
    }
    return value;
}

// &H hexadecimal, &O or & octal: the digits as an integer.
float integer_form(std::string_view field, std::size_t at) {
    int base = 8;
    if (at < field.size() && (field[at] == 'H' || field[at] == 'h')) {
        base = 16;
        ++at;
    } else if (at < field.size() && (field[at] == 'O' || field[at] == 'o')) {
        ++at;
    }
    std::string digits;
    for (; at < field.size() && is_digit(field[at], base); ++at) digits += field[at];
    if (digits.empty()) return 0.0f;
    if (base == 8) {
        // Three bits per octal digit, regrouped as hexadecimal digits so that
        // from_chars rounds the integer to a single exactly.
        std::string bits;
        for (char c : digits) {
            const int v = c - '0';
            bits += static_cast<char>('0' + ((v >> 2) & 1));
            bits += static_cast<char>('0' + ((v >> 1) & 1));
            bits += static_cast<char>('0' + (v & 1));
        }
        bits.insert(0, (4 - bits.size() % 4) % 4, '0');
        std::string hex;
        for (std::size_t i = 0; i < bits.size(); i += 4) {
            const int v = (bits[i] - '0') * 8 + (bits[i + 1] - '0') * 4 + (bits[i + 2] - '0') * 2 +
                          (bits[i + 3] - '0');
            hex += "0123456789abcdef"[v];
        }
        digits = hex;
    }
    return checked_single(digits, std::chars_format::hex, false);
}

// The number at the start of a field; the rest of the field is ignored and
// a field without a number gives 0.
float field_value(std::string_view field) {
    std::size_t at = 0;
    while (at < field.size() && (field[at] == ' ' || field[at] == '\t' || field[at] == '\n')) ++at;
    if (at < field.size() && field[at] == '&') return integer_form(field, at + 1);

    std::string number;
    if (at < field.size() && (field[at] == '+' || field[at] == '-')) {
        if (field[at] == '-') number += '-';
        ++at;
    }
    std::string whole, fraction;
    for (; at < field.size() && is_digit(field[at], 10); ++at) whole += field[at];
    if (at < field.size() && field[at] == '.') {
        for (++at; at < field.size() && is_digit(field[at], 10); ++at) fraction += field[at];
    }
    if (whole.empty() && fraction.empty()) return 0.0f;
    number += whole.empty() ? "0" : whole;
    number += '.';
    number += fraction;

    // The exponent counts only when a digit follows E or D and its sign.
    long long exponent = 0;
    if (at < field.size() &&
        (field[at] == 'E' || field[at] == 'e' || field[at] == 'D' || field[at] == 'd')) {
        std::size_t e = at + 1;
        bool negative = false;
        if (e < field.size() && (field[e] == '+' || field[e] == '-')) negative = field[e++] == '-';
        if (e < field.size() && is_digit(field[e], 10)) {
            number += negative ? "e-" : "e";
            for (; e < field.size() && is_digit(field[e], 10); ++e) {
                number += field[e];
                exponent = std::min(exponent * 10 + (field[e] - '0'), 1'000'000'000LL);
            }
            if (negative) exponent = -exponent;
        }
    }

    // Where the first nonzero digit stands decides whether a number outside
    // the range is too large or too small for it.
    long long lead = static_cast<long long>(whole.size());
    const std::size_t first_nonzero = (whole + fraction).find_first_not_of('0');
    if (first_nonzero == std::string::npos) return number[0] == '-' ? -0.0f : 0.0f;
    lead -= static_cast<long long>(first_nonzero);
    return checked_single(number, std::chars_format::general, lead + exponent <= 0);
}

void read_from(FileBytes& bytes, SavedValues& values) {
    for (int i = 0; i < SavedValues::count; ++i) {
        while (bytes.peek() == ' ') bytes.advance();
        if (bytes.peek() == end_of_file) throw RunFailure("read_values: end of file");
        const std::string field = collect_field(bytes);
        // What follows the last value is never looked at.
        if (i + 1 < SavedValues::count) consume_separator(bytes);
        values.at(i) = field_value(field);
    }
}

}  // namespace

void read_values(std::string_view contents, SavedValues& values) {
    bool given = false;
    FileBytes bytes([&]() -> std::string_view {
        if (given) return {};
        given = true;
        return contents;
    });
    read_from(bytes, values);
}

// ---------------------------------------------------------------- files

namespace {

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
    void close(const char* what) {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) throw RunFailure(what);
    }

private:
    int fd_;
};

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw RunFailure("save_values: write");
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void sync(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) throw RunFailure("save_values: sync");
    }
}

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a save replaces: `path` itself, or the end of its chain of
// symbolic links, so that the links keep pointing where they did.
std::string link_target(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
        std::string target(static_cast<std::size_t>(status.st_size) + 1, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size())
            throw RunFailure("save_values: readlink");
        target.resize(static_cast<std::size_t>(length));
        current = target.starts_with('/') ? target : directory_of(current) + target;
    }
    throw RunFailure("save_values: too many symbolic links");
}

mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Overwrites an existing file where it stands: the way left when the
// directory takes no new file.
void write_in_place(const std::string& target, std::string_view line) {
    Descriptor file(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (file.get() < 0) throw RunFailure("save_values: open");
    write_all(file.get(), line);
    sync(file.get());
    file.close("save_values: close");
}

// The new file beside the old one: removed again unless it was renamed.
class TempFile {
public:
    explicit TempFile(std::string path_template) : path_(std::move(path_template)) {
        fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
        if (fd_ < 0) path_.clear();
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    int fd() const { return fd_; }
    void close() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) throw RunFailure("save_values: close");
    }
    void rename_over(const std::string& target) {
        if (::rename(path_.c_str(), target.c_str()) != 0) throw RunFailure("save_values: rename");
        path_.clear();
    }

private:
    std::string path_;
    int fd_ = -1;
};

void sync_directory(const std::string& target) {
    const std::string directory = directory_of(target);
    Descriptor dir(
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The rename is done; a directory that cannot be synced is no failure
    // of the save.
    if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace

void read_values_file(SavedValues& values, const std::string& path) {
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) throw RunFailure("load_values: open");
    char buffer[4096];
    FileBytes bytes([&]() -> std::string_view {
        for (;;) {
            const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
            if (got >= 0) return {buffer, static_cast<std::size_t>(got)};
            if (errno != EINTR) throw RunFailure("load_values: read");
        }
    });
    read_from(bytes, values);
}

std::string load_values(SavedValues& values, const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 && errno == ENOENT) return {};
    try {
        read_values_file(values, path);
    } catch (const RunFailure& failure) {
        const std::string_view what = failure.what();
        if (what == "read_values: end of file") return {};
        if (what == "read_values: overflow") return path + ": a value is out of range; it and the later ones are 0";
        return path + ": cannot be read";
    }
    return {};
}

void save_values(const SavedValues& values, const std::string& path) {
    const std::string line = write_form(values);
    const std::string target = link_target(path);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) throw RunFailure("save_values: stat");
    if (exists && S_ISDIR(old.st_mode)) throw RunFailure("save_values: a directory");
    // A file its owner made read-only is not replaced behind their back.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        throw RunFailure("save_values: not writable");
    // A device or a pipe is written to, never replaced by a plain file.
    if (exists && !S_ISREG(old.st_mode)) {
        write_in_place(target, line);
        return;
    }

    TempFile temp(target + ".XXXXXX");
    if (temp.fd() < 0) {
        if (!exists || (errno != EACCES && errno != EPERM)) throw RunFailure("save_values: create");
        write_in_place(target, line);
        return;
    }
    if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        // Only possible for root or within one's own groups; otherwise the
        // new file simply belongs to the one who saves.
        [[maybe_unused]] const int ignored = ::fchown(temp.fd(), old.st_uid, old.st_gid);
    }
    const mode_t mode = exists ? (old.st_mode & 07777) : new_file_mode();
    if (::fchmod(temp.fd(), mode) != 0) throw RunFailure("save_values: chmod");
    write_all(temp.fd(), line);
    sync(temp.fd());
    temp.close();
    temp.rename_over(target);
    sync_directory(target);
}

}  // namespace noimd
