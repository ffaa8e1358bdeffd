#include <fcntl.h>
#include <stdlib.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "failure/run_failure.h"
#include "store/lineup_file.h"
#include "store/saved_values_file.h"

namespace noimd {
namespace {

using namespace std::string_literals;

constexpr float largest = std::numeric_limits<float>::max();
constexpr float smallest_denormal = std::numeric_limits<float>::denorm_min();

// ------------------------------------------------------------ number text

TEST(NumberText, SevenDigitsInFixedOrExponentForm) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, "0"},
        {-0.0f, "0"},
        {0.5f, ".5"},
        {0.3f, ".3"},
        {1e-7f, ".0000001"},   // seven places after the point: still fixed
        {1.2e-7f, "1.2E-07"},  // eight places: exponent form
        {0.0001234f, ".0001234"},
        {0.00001234f, "1.234E-05"},  // stored as 1.2339999E-05, rounds up to four digits
        {0.1234567f, ".1234567"},
        {-1.25f, "-1.25"},
        {2.4f, "2.4"},  // stored as 2.4000001
        {123.4567f, "123.4567"},
        {100.0f, "100"},
        {2610.0f, "2610"},
        {1e6f, "1000000"},
        {9999999.0f, "9999999"},
        {1e7f, "1E+07"},  // eight places before the point
        {1.5e7f, "1.5E+07"},
        {12345678.0f, "1.234568E+07"},
        {1e20f, "1E+20"},
        {1e-20f, "1E-20"},  // 9.9999997E-21 carries into the next power of ten
        {largest, "3.402823E+38"},
        {-largest, "-3.402823E+38"},
        {smallest_denormal, "1.401298E-45"},
        {-smallest_denormal, "-1.401298E-45"},
        // Exact ties in the eighth digit go away from zero, not to even.
        {1.0078125f, "1.007813"},
        {-1.0078125f, "-1.007813"},
        {2345678.5f, "2345679"},
        {1234566.5f, "1234567"},
        {1.0078124f, "1.007812"},  // just below the tie
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(number_text(c.value), c.text);
    }
}

TEST(NumberText, NoTextForInfinityOrNaN) {
    EXPECT_THROW(number_text(std::numeric_limits<float>::infinity()), RunFailure);
    EXPECT_THROW(number_text(-std::numeric_limits<float>::infinity()), RunFailure);
    EXPECT_THROW(number_text(std::numeric_limits<float>::quiet_NaN()), RunFailure);
}

// ------------------------------------------------------------ write form

SavedValues sample_values() {
    SavedValues v;
    v.G = 20;
    v.Pi = -30;
    v.IM = -60;
    v.Pix = -40;
    v.IP3i = 0;
    v.IP3o = 20;
    v.IMx = -80;
    v.B = 2.4f;
    v.NF = 10;
    v.T = 2610;
    v.Pn = -130.5f;
    v.Urms = 0.0625f;
    v.ENR = 15;
    v.Pon = 10;
    v.Poff = 1;
    v.NF2 = 10;
    v.G1 = 20;
    return v;
}

const std::string sample_line =
    "20,-30,-60,-40,0,20,-80,2.4,10,2610,-130.5,.0625,15,10,1,10,20\r\n";

bool bit_identical(const SavedValues& a, const SavedValues& b) {
    for (int i = 0; i < SavedValues::count; ++i) {
        const float x = a.at(i), y = b.at(i);
        if (std::memcmp(&x, &y, sizeof x) != 0) return false;
    }
    return true;
}

TEST(WriteForm, SampleIsOneLineOf64Bytes) {
    EXPECT_EQ(write_form(sample_values()), sample_line);
    EXPECT_EQ(sample_line.size(), 64u);
}

TEST(WriteForm, SeventeenZeros) {
    EXPECT_EQ(write_form(SavedValues{}), "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n");
}

TEST(WriteForm, ReadsBackAsTheSevenDigitValue) {
    SavedValues extremes;
    const float written[] = {largest, -largest, smallest_denormal, 1e-7f, 0.1f, 1.0f / 3.0f};
    const float read_back[] = {3.402823e38f, -3.402823e38f, smallest_denormal,
                               1e-7f,        0.1f,          0.3333333f};
    for (int i = 0; i < 6; ++i) extremes.at(i) = written[i];

    SavedValues read;
    read_values(write_form(extremes), read);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.at(i), read_back[i]);
    }

    SavedValues example;
    read_values(sample_line, example);
    EXPECT_TRUE(bit_identical(example, sample_values()));
}

// ------------------------------------------------------------ read rules

struct ReadCase {
    std::string name;
    std::string contents;
    std::vector<float> stored;  // the members read, in file order
    bool fails;
};

// "from<separator>...<separator>to"
std::string numbers(int from, int to, const std::string& separator = ",") {
    std::string text;
    for (int n = from; n <= to; ++n) {
        if (n > from) text += separator;
        text += std::to_string(n);
    }
    return text;
}

std::vector<float> values(std::initializer_list<float> first, int from = 1, int to = 0) {
    std::vector<float> all(first);
    for (int n = from; n <= to; ++n) all.push_back(static_cast<float>(n));
    return all;
}

// `field` as the first value of an otherwise ordinary line.
ReadCase first_field(const std::string& field, float value) {
    return {"field " + field, field + "," + numbers(2, 17) + "\r\n", values({value}, 2, 17), false};
}

// `field` as the second value: the first is kept, the read stops there.
ReadCase overflow(const std::string& field) {
    return {"overflow " + field, "1," + field + "," + numbers(3, 17) + "\r\n", values({1}), true};
}

std::vector<ReadCase> read_cases() {
    const char nul = '\0';
    const char ctrl_z = '\x1a';
    return {
        {"one line", numbers(1, 17) + "\r\n", values({}, 1, 17), false},
        {"no line end", numbers(1, 17), values({}, 1, 17), false},
        {"one value per CR LF line", numbers(1, 17, "\r\n") + "\r\n", values({}, 1, 17), false},
        {"blanks instead of commas", numbers(1, 17, " "), values({}, 1, 17), false},
        {"CR alone between values", numbers(1, 17, "\r"), values({}, 1, 17), false},
        {"blanks around commas and line ends", "  1 ,  2  ,3 \r\n  4," + numbers(5, 17),
         values({}, 1, 17), false},
        {"empty line gives 0", "1\r\n\r\n" + numbers(2, 17, "\r\n"), values({1, 0}, 2, 16), false},
        {"comma before CR LF gives an extra 0", "1,\r\n2,\r\n" + numbers(3, 17),
         values({1, 0, 2, 0}, 3, 15), false},
        {"two commas give 0", "1,,2," + numbers(3, 17), values({1, 0}, 2, 16), false},
        {"LF does not end a field", "1\n2\n3," + numbers(4, 19), values({1}, 4, 19), false},
        {"CR after LF is dropped", "1\n\r2," + numbers(3, 18), values({1}, 3, 18), false},
        {"only the CR right after LF is dropped", "1\n\r\r" + numbers(2, 17), values({}, 1, 17),
         false},
        {"LF and tab before a number", "\n5,\t6," + numbers(3, 17), values({5, 6}, 3, 17), false},
        {"NUL bytes are dropped", "1"s + nul + "2," + nul + "," + numbers(3, 17),
         values({12, 0}, 3, 17), false},
        {"Ctrl+Z ends the file", "1,2"s + ctrl_z + ",3," + numbers(4, 17), values({1, 2}), true},
        {"Ctrl+Z after the last value", numbers(1, 17) + ctrl_z + "1E+40", values({}, 1, 17),
         false},
        {"more than seventeen values", numbers(1, 17) + ",1E+40,abc\r\n", values({}, 1, 17), false},
        {"five values", "1,2,3,4,5\r\n", values({}, 1, 5), true},
        {"empty file", "", values({}), true},
        {"blanks only", "   ", values({}), true},
        {"blank line only", "  \r\n", values({0}), true},
        {"comma after the sixteenth, then the end", numbers(1, 16) + ",", values({}, 1, 16), true},
        {"line end after the sixteenth", numbers(1, 16) + "\r\n", values({}, 1, 16), true},

        first_field("12abc", 12),
        first_field("abc", 0),
        first_field("-1.5E+3", -1500),
        first_field("2.5D-1", 0.25f),
        first_field("1e2", 100),
        first_field("+7", 7),
        first_field(".5", 0.5f),
        first_field("5.", 5),
        first_field(".", 0),
        first_field("-", 0),
        first_field("--1", 0),
        first_field("1E", 1),
        first_field("1E+", 1),
        first_field("1.2.3", 1.2f),
        first_field("1\t2", 1),
        first_field("16777217", 16777216),  // rounded to single, to even
        first_field("0.1000000000000000000000000001", 0.1f),
        first_field("0.00000000000000000000000000000000000000000000000001E+50", 1),
        first_field("100000000000000000000000000000000000000E-10", 1e28f),
        first_field("0E+99999", 0),
        first_field("1E-50", 0),
        first_field("-1E-50", 0),
        first_field("1E-99999999999", 0),
        first_field("1E-45", smallest_denormal),
        first_field("3.4028235E+38", largest),  // rounds down into the range
        first_field("&H1F", 31),
        first_field("&h1f", 31),
        first_field("&H1G", 1),
        first_field("&HFFFF", 65535),
        first_field("&H" + std::string(6, 'F') + std::string(26, '0'), largest),
        first_field("&O17", 15),
        first_field("&17", 15),
        first_field("&H", 0),
        first_field("&8", 0),

        overflow("1E+40"),
        overflow("-1E+40"),
        overflow("1D39"),
        overflow("3.4028236E+38"),
        overflow("1E+99999999999"),
        overflow("1" + std::string(39, '0')),
        overflow("&H" + std::string(32, 'F')),
        overflow("&" + std::string(43, '7')),
    };
}

// Every member starts at a value no row reads, so that a member the read
// did not reach shows as unchanged.
constexpr float former = 99.0f;

SavedValues former_values() {
    SavedValues v;
    for (int i = 0; i < SavedValues::count; ++i) v.at(i) = former;
    return v;
}

void expect_read(const ReadCase& c, const std::function<void(SavedValues&)>& read) {
    ASSERT_TRUE(c.fails || c.stored.size() == SavedValues::count)
        << "a read that succeeds fills all";
    SavedValues v = former_values();
    if (c.fails) {
        EXPECT_THROW(read(v), RunFailure);
    } else {
        EXPECT_NO_THROW(read(v));
    }
    for (int i = 0; i < SavedValues::count; ++i) {
        const float expected = static_cast<std::size_t>(i) < c.stored.size()
                                   ? c.stored[static_cast<std::size_t>(i)]
                                   : former;
        EXPECT_EQ(v.at(i), expected) << "member " << i;
    }
}

TEST(ReadValues, Rules) {
    for (const ReadCase& c : read_cases()) {
        SCOPED_TRACE(c.name);
        expect_read(c, [&](SavedValues& v) { read_values(c.contents, v); });
    }
}

// ------------------------------------------------------------ files

// A private directory under /tmp, removed with everything in it. When the
// tests run as root it belongs to nobody, so that a child that drops to
// nobody can work in it.
class Sandbox {
public:
    static constexpr uid_t nobody = 65534;

    Sandbox() {
        char name[] = "/tmp/noimd-saved-values-XXXXXX";
        if (::mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp");
        root_ = name;
        give_away("");
    }
    ~Sandbox() {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored))
            if (entry.is_directory() && !entry.is_symlink()) ::chmod(entry.path().c_str(), 0700);
        ::chmod(root_.c_str(), 0700);
        std::filesystem::remove_all(root_, ignored);
    }

    std::string at(const std::string& name) const {
        return name.empty() ? root_ : root_ + "/" + name;
    }

    void write(const std::string& name, const std::string& contents, mode_t mode = 0644) const {
        std::ofstream(at(name), std::ios::binary) << contents;
        ::chmod(at(name).c_str(), mode);
        give_away(name);
    }
    void make_directory(const std::string& name, mode_t mode = 0755) const {
        ::mkdir(at(name).c_str(), mode);
        give_away(name);
    }
    std::string read(const std::string& name) const {
        std::ifstream in(at(name), std::ios::binary);
        std::stringstream contents;
        contents << in.rdbuf();
        return contents.str();
    }
    // The names in a directory of the sandbox, sorted.
    std::vector<std::string> entries(const std::string& directory = "") const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(at(directory)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    struct stat status(const std::string& name) const {
        struct stat s {};
        ::lstat(at(name).c_str(), &s);
        return s;
    }

private:
    void give_away(const std::string& name) const {
        if (::geteuid() == 0) ::lchown(at(name).c_str(), nobody, nobody);
    }
    std::string root_;
};

// What a child found wrong; empty when all its checks held.
struct Report {
    std::string text;
    void check(bool ok, const std::string& what) {
        if (!ok) text += what + "\n";
    }
};

// Runs `body` in a forked child as user `uid` (group `gid`, supplementary
// `groups`) when the tests run as root; root ignores permission bits. The
// report comes back through a pipe; an alarm ends a child that hangs.
std::string in_child_as(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
                        const std::function<void(Report&)>& body) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        ::close(pipe_fds[0]);
        ::alarm(20);
        Report report;
        if (::geteuid() == 0 && (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 ||
                                 ::setuid(uid) != 0)) {
            report.text = "cannot become the user\n";
        } else {
            try {
                body(report);
            } catch (const std::exception& e) {
                report.text += "uncaught: "s + e.what() + "\n";
            }
        }
        const ssize_t ignored = ::write(pipe_fds[1], report.text.data(), report.text.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text += "child ended abnormally\n";
    return text;
}

// The same as nobody.
std::string in_child_as_user(const std::function<void(Report&)>& body) {
    return in_child_as(Sandbox::nobody, Sandbox::nobody, {}, body);
}

bool raises(const std::function<void()>& action) {
    try {
        action();
    } catch (const RunFailure&) {
        return true;
    }
    return false;
}

TEST(LoadValues, SameRulesFromAFile) {
    // The padding puts the rows across the boundary of the reads that fetch
    // the file; blanks before the first value are skipped anyway. Only an
    // out-of-range value (always the second one here) earns a notice; a file
    // that simply ends early is quiet.
    Sandbox box;
    for (const std::size_t padding : {std::size_t{0}, std::size_t{4093}}) {
        for (const ReadCase& c : read_cases()) {
            SCOPED_TRACE(c.name + " after " + std::to_string(padding) + " blanks");
            box.write("noimd.dat", std::string(padding, ' ') + c.contents);
            const bool out_of_range = c.name.starts_with("overflow");
            std::string notice;
            expect_read(c, [&](SavedValues& v) {
                notice = load_values(v, box.at("noimd.dat"));
                if (c.fails) throw RunFailure("stopped");
            });
            if (out_of_range) {
                EXPECT_TRUE(notice.ends_with("noimd.dat: value 2 out of range; values 2 to 17 start from 0"))
                    << notice;
                EXPECT_LE(notice.size(), 80u);
            } else {
                EXPECT_EQ(notice, "");
            }
        }
    }
}

TEST(LoadValues, MissingFileIsQuietADirectoryIsNot) {
    Sandbox box;
    box.make_directory("noimd.dat");
    ASSERT_EQ(::chdir(box.at("").c_str()), 0);
    for (const std::string& path : {"missing.dat"s, "noimd.dat"s}) {
        SCOPED_TRACE(path);
        SavedValues v = former_values();
        const std::string notice = load_values(v, path);
        EXPECT_EQ(notice, path == "missing.dat"
                              ? ""
                              : "noimd.dat unreadable (Not a regular file): starting from zeros");
        EXPECT_TRUE(bit_identical(v, former_values()));
    }
    ASSERT_EQ(::chdir("/"), 0);
}

TEST(SaveValues, SampleRoundTripsBitForBit) {
    Sandbox box;
    box.write("noimd.dat", std::string(300, 'x'));  // longer than the new line
    save_values(sample_values(), box.at("noimd.dat"));
    EXPECT_EQ(box.read("noimd.dat"), sample_line);
    SavedValues loaded;
    load_values(loaded, box.at("noimd.dat"));
    EXPECT_TRUE(bit_identical(loaded, sample_values()));
    EXPECT_EQ(box.entries(), std::vector<std::string>{"noimd.dat"});
}

TEST(SaveValues, NewFileModeFollowsUmask) {
    Sandbox box;
    const mode_t before = ::umask(027);
    save_values(SavedValues{}, box.at("noimd.dat"));
    ::umask(before);
    EXPECT_EQ(box.status("noimd.dat").st_mode & 07777, 0640u);
}

TEST(SaveValues, KeepsModeAndSymbolicLink) {
    Sandbox box;
    box.make_directory("data");
    box.write("data/real.dat", "old\r\n", 0604);
    ASSERT_EQ(::symlink("data/real.dat", box.at("noimd.dat").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere.dat", box.at("dangling.dat").c_str()), 0);

    save_values(sample_values(), box.at("noimd.dat"));
    EXPECT_TRUE(S_ISLNK(box.status("noimd.dat").st_mode));
    EXPECT_EQ(std::filesystem::read_symlink(box.at("noimd.dat")), "data/real.dat");
    EXPECT_EQ(box.read("data/real.dat"), sample_line);
    EXPECT_EQ(box.status("data/real.dat").st_mode & 07777, 0604u);
    EXPECT_EQ(box.entries("data"), std::vector<std::string>{"real.dat"});

    // A link to a file not there yet creates the file it names.
    save_values(sample_values(), box.at("dangling.dat"));
    EXPECT_TRUE(S_ISLNK(box.status("dangling.dat").st_mode));
    EXPECT_EQ(box.read("nowhere.dat"), sample_line);
}

TEST(SaveValues, UnwritableValueLeavesTheFile) {
    Sandbox box;
    box.write("noimd.dat", sample_line);
    SavedValues v = sample_values();
    v.T = std::numeric_limits<float>::infinity();
    EXPECT_THROW(save_values(v, box.at("noimd.dat")), RunFailure);
    EXPECT_EQ(box.read("noimd.dat"), sample_line);
    EXPECT_EQ(box.entries(), std::vector<std::string>{"noimd.dat"});
}

TEST(SaveValues, DirectoryInTheWay) {
    Sandbox box;
    box.make_directory("noimd.dat");
    ASSERT_EQ(::symlink("noimd.dat", box.at("link.dat").c_str()), 0);
    const std::string report = in_child_as_user([&](Report& r) {
        r.check(raises([&] { save_values(sample_values(), box.at("noimd.dat")); }),
                "directory saved");
        r.check(raises([&] { save_values(sample_values(), box.at("link.dat")); }),
                "link to directory saved");
    });
    EXPECT_EQ(report, "");
    EXPECT_TRUE(S_ISDIR(box.status("noimd.dat").st_mode));
    EXPECT_EQ(box.entries(), (std::vector<std::string>{"link.dat", "noimd.dat"}));
    EXPECT_TRUE(box.entries("noimd.dat").empty());
}

TEST(SaveValues, ReadOnlyDirectory) {
    Sandbox box;
    box.make_directory("missing");
    box.make_directory("writable");
    box.write("writable/noimd.dat", std::string(300, 'x'), 0644);
    box.make_directory("locked");
    box.write("locked/noimd.dat", "old\r\n", 0444);
    const ino_t inode = box.status("writable/noimd.dat").st_ino;
    for (const char* name : {"missing", "writable", "locked"}) ::chmod(box.at(name).c_str(), 0555);

    const std::string report = in_child_as_user([&](Report& r) {
        r.check(raises([&] { save_values(sample_values(), box.at("missing/noimd.dat")); }),
                "created a file in a read-only directory");
        r.check(!raises([&] { save_values(sample_values(), box.at("writable/noimd.dat")); }),
                "could not write a writable file in place");
        r.check(raises([&] { save_values(sample_values(), box.at("locked/noimd.dat")); }),
                "wrote a read-only file");
    });
    EXPECT_EQ(report, "");
    EXPECT_TRUE(box.entries("missing").empty());
    EXPECT_EQ(box.read("writable/noimd.dat"), sample_line);
    EXPECT_EQ(box.status("writable/noimd.dat").st_ino, inode);
    EXPECT_EQ(box.read("locked/noimd.dat"), "old\r\n");
}

TEST(SaveValues, WriteCutShortLeavesTheOldFile) {
    Sandbox box;
    const std::string old = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\r\n";
    box.make_directory("data");
    box.write("data/real.dat", old, 0640);
    ASSERT_EQ(::symlink("data/real.dat", box.at("noimd.dat").c_str()), 0);
    box.make_directory("locked");
    box.write("locked/noimd.dat", old, 0644);
    ::chmod(box.at("locked").c_str(), 0555);

    const std::string report = in_child_as_user([&](Report& r) {
        // A file-size limit below the 64 bytes of the line makes the write
        // fail halfway; the signal it would raise is ignored, as the program does.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{20, 20};
        r.check(::setrlimit(RLIMIT_FSIZE, &limit) == 0, "setrlimit");
        r.check(raises([&] { save_values(sample_values(), box.at("noimd.dat")); }),
                "a cut write through the link was not reported");
        r.check(raises([&] { save_values(sample_values(), box.at("locked/noimd.dat")); }),
                "a cut write in place was not reported");
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(box.read("data/real.dat"), old);
    EXPECT_EQ(box.status("data/real.dat").st_mode & 07777, 0640u);
    EXPECT_TRUE(S_ISLNK(box.status("noimd.dat").st_mode));
    EXPECT_EQ(std::filesystem::read_symlink(box.at("noimd.dat")), "data/real.dat");
    EXPECT_EQ(box.entries(), (std::vector<std::string>{"data", "locked", "noimd.dat"}));
    EXPECT_EQ(box.entries("data"), std::vector<std::string>{"real.dat"});
}

// ------------------------------------------------------------ kept files

// What a RunFailure said, or "" when the action raised none.
std::string failure_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const RunFailure& failure) {
        return failure.what();
    }
    return "";
}

TEST(ReadValues, ByteOrderMarkAtTheStartIsSkipped) {
    SavedValues v;
    read_values("\xEF\xBB\xBF" + sample_line, v);
    EXPECT_TRUE(bit_identical(v, sample_values()));
    // Anywhere else the same bytes are only a field without a number.
    SavedValues w = former_values();
    read_values("1,\xEF\xBB\xBF," + numbers(3, 17), w);
    EXPECT_EQ(w.at(0), 1.0f);
    EXPECT_EQ(w.at(1), 0.0f);
    EXPECT_EQ(w.at(2), 3.0f);
}

TEST(LoadValues, ReadsAtMost64KiB) {
    constexpr std::size_t bound = 64 * 1024;
    const struct {
        std::string name, contents;
        int stored;  // members 1..stored come from the sample line or 1..5
        std::string notice;
    } cases[] = {
        {"values after the bound", std::string(bound, ' ') + sample_line, 0,
         "noimd.dat: cut at 64 KiB before value 1; values 1 to 17 start from 0"},
        {"the first field runs into the bound", std::string(bound - 2, ' ') + sample_line, 0,
         "noimd.dat: cut at 64 KiB before value 1; values 1 to 17 start from 0"},
        {"the bound cuts the sixth value", std::string(bound - 13, ' ') + "1,2,3,4,5,67890," + numbers(7, 17), 5,
         "noimd.dat: cut at 64 KiB before value 6; values 6 to 17 start from 0"},
        {"a whole line and then 128 KiB of digits", sample_line + std::string(2 * bound, '9'), 17, ""},
        {"a file of exactly 64 KiB", std::string(bound - sample_line.size(), ' ') + sample_line, 17, ""},
    };
    Sandbox box;
    ASSERT_EQ(::chdir(box.at("").c_str()), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        box.write("noimd.dat", c.contents);
        SavedValues v = former_values();
        EXPECT_EQ(load_values(v, "noimd.dat"), c.notice);
        for (int i = 0; i < SavedValues::count; ++i) {
            const float expected = i >= c.stored ? former : c.stored == 5 ? static_cast<float>(i + 1)
                                                                          : sample_values().at(i);
            EXPECT_EQ(v.at(i), expected) << "member " << i;
        }
    }
    ASSERT_EQ(::chdir("/"), 0);
}

TEST(LoadValues, AnythingButARegularFileIsUnreadableAndNeverWaits) {
    Sandbox box;
    ASSERT_EQ(::mkfifo(box.at("fifo").c_str(), 0666), 0);
    ASSERT_EQ(::symlink("fifo", box.at("fifo.dat").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", box.at("zero.dat").c_str()), 0);
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    ASSERT_EQ(::symlink(::ptsname(terminal), box.at("tty.dat").c_str()), 0);

    // As the test's own user: the terminal belongs to it. A new session has
    // no controlling terminal, and opening the file must not give it one.
    const std::string report = in_child_as(::geteuid(), ::getegid(), {}, [&](Report& r) {
        r.check(::setsid() >= 0, "setsid");
        r.check(::chdir(box.at("").c_str()) == 0, "chdir");
        for (const char* name : {"fifo.dat", "fifo", "zero.dat", "tty.dat"}) {
            SavedValues v = former_values();
            const std::string notice = load_values(v, name);
            r.check(notice == std::string(name) + " unreadable (Not a regular file): starting from zeros",
                    std::string(name) + ": " + notice);
            r.check(bit_identical(v, former_values()), std::string(name) + ": values changed");
        }
        r.check(::open("/dev/tty", O_RDONLY) < 0, "the terminal became the controlling terminal");
    });
    ::close(terminal);
    EXPECT_EQ(report, "");
}

TEST(LoadValues, WriteOnlyFileSaysSo) {
    Sandbox box;
    box.write("noimd.dat", sample_line, 0200);
    const std::string report = in_child_as_user([&](Report& r) {
        r.check(::chdir(box.at("").c_str()) == 0, "chdir");
        SavedValues v = former_values();
        const std::string notice = load_values(v, "noimd.dat");
        r.check(notice == "noimd.dat unreadable (Permission denied): starting from zeros", notice);
        r.check(bit_identical(v, former_values()), "values changed");
    });
    EXPECT_EQ(report, "");
}

// A directory everybody may write to, like /tmp, where another user (the
// attacker) planted links to the victim's files. The victim is nobody.
TEST(KeptFile, LinksPlantedInASharedDirectoryAreNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "owning files as several users needs root";
    constexpr uid_t attacker = 65533;
    Sandbox box;
    box.make_directory("victim", 0700);
    box.write("victim/real.dat", sample_line, 0600);
    ASSERT_EQ(::mkdir(box.at("shared").c_str(), 0777), 0);
    ASSERT_EQ(::chmod(box.at("shared").c_str(), 01777), 0);
    const auto plant = [&](const std::string& target, const std::string& name, uid_t owner) {
        ASSERT_EQ(::symlink(box.at(target).c_str(), box.at("shared/" + name).c_str()), 0);
        ASSERT_EQ(::lchown(box.at("shared/" + name).c_str(), owner, owner), 0);
    };
    plant("victim/real.dat", "to-file.dat", attacker);
    plant("victim/new.dat", "dangling.dat", attacker);
    plant("shared/to-file.dat", "chain.dat", Sandbox::nobody);  // the victim's own link to a planted one
    plant("victim/real.dat", "own.dat", Sandbox::nobody);
    plant("victim/real.dat", "by-owner.dat", 0);  // the directory's owner: root

    const std::string report = in_child_as_user([&](Report& r) {
        for (const char* name : {"to-file.dat", "dangling.dat", "chain.dat"}) {
            const std::string path = box.at("shared/"s + name);
            r.check(failure_of([&] { save_values(SavedValues{}, path); }) == "Permission denied",
                    std::string(name) + ": saved through");
            SavedValues v = former_values();
            const std::string notice = load_values(v, path);
            r.check(notice.ends_with(" unreadable (Permission denied): starting from zeros"), notice);
            r.check(bit_identical(v, former_values()), std::string(name) + ": read through");
        }
        r.check(box.read("victim/real.dat") == sample_line, "the victim's file changed");
        // Links of the user or of the directory's owner are followed.
        for (const char* name : {"own.dat", "by-owner.dat"}) {
            SavedValues v;
            r.check(load_values(v, box.at("shared/"s + name)).empty(), std::string(name) + ": notice");
            r.check(bit_identical(v, sample_values()), std::string(name) + ": not read");
        }
        r.check(failure_of([&] { save_values(SavedValues{}, box.at("shared/own.dat")); }).empty(),
                "own link: not saved");
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(box.read("victim/real.dat"), write_form(SavedValues{}));
    EXPECT_EQ(box.entries("victim"), std::vector<std::string>{"real.dat"});
    EXPECT_EQ(box.entries("shared"), (std::vector<std::string>{"by-owner.dat", "chain.dat", "dangling.dat",
                                                               "own.dat", "to-file.dat"}));
    for (const std::string& name : box.entries("shared")) EXPECT_TRUE(S_ISLNK(box.status("shared/" + name).st_mode));
}

// Every link on the way is checked, not only those at the last component: a
// planted link in the middle of the path, and one met inside the target of
// the user's own link, are refused for reading and for writing, for the
// values file and the lineup file alike.
TEST(KeptFile, LinksPlantedOnTheWayAreNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "owning files as several users needs root";
    constexpr uid_t attacker = 65533;
    const std::string lineup_text = "# noimd lineup\n15,1.2,5,LNA\n";
    Sandbox box;
    box.make_directory("victim", 0700);
    box.write("victim/important.dat", sample_line, 0600);
    box.write("victim/notes.txt", lineup_text, 0600);
    ASSERT_EQ(::mkdir(box.at("shared").c_str(), 0777), 0);
    ASSERT_EQ(::chmod(box.at("shared").c_str(), 01777), 0);
    // The attacker's own directory, whose links lead to the victim's files.
    ASSERT_EQ(::mkdir(box.at("vdir").c_str(), 0755), 0);
    ASSERT_EQ(::symlink(box.at("victim/important.dat").c_str(), box.at("vdir/noimd.dat").c_str()), 0);
    ASSERT_EQ(::symlink(box.at("victim/notes.txt").c_str(), box.at("vdir/noimd.lineup").c_str()), 0);
    for (const char* name : {"vdir", "vdir/noimd.dat", "vdir/noimd.lineup"})
        ASSERT_EQ(::lchown(box.at(name).c_str(), attacker, attacker), 0);
    const auto link = [&](const std::string& target, const std::string& name, uid_t owner) {
        ASSERT_EQ(::symlink(target.c_str(), box.at(name).c_str()), 0);
        ASSERT_EQ(::lchown(box.at(name).c_str(), owner, owner), 0);
    };
    link(box.at("vdir"), "shared/rx", attacker);                         // planted, mid-path
    link(box.at("shared/rx"), "victim/mine", Sandbox::nobody);            // the victim's, into it
    link("../shared/rx/noimd.dat", "victim/mine.dat", Sandbox::nobody);   // relative, through it
    link(box.at("victim"), "shared/own", Sandbox::nobody);                // the victim's own: followed
    box.make_directory("victim/sub");
    box.make_directory("victim/sub/inner");
    box.write("victim/sub/noimd.dat", sample_line);
    link("sub/inner", "victim/deep", Sandbox::nobody);  // deep/.. is sub, not victim

    const std::string report = in_child_as_user([&](Report& r) {
        for (const std::string& path : {box.at("shared/rx/noimd.dat"), box.at("victim/mine/noimd.dat"),
                                       box.at("victim/mine.dat"), box.at("shared/rx/../rx/noimd.dat")}) {
            r.check(failure_of([&] { save_values(SavedValues{}, path); }) == "Permission denied",
                    path + ": saved through");
            SavedValues v = former_values();
            const std::string notice = load_values(v, path);
            r.check(notice.ends_with(" unreadable (Permission denied): starting from zeros"), path + ": " + notice);
            r.check(bit_identical(v, former_values()), path + ": read through");
        }
        for (const std::string& path : {box.at("shared/rx/noimd.lineup"), box.at("victim/mine/noimd.lineup")}) {
            lineup::LineupState state;
            load_lineup(state, path);
            r.check(state.file_notice == "noimd.lineup was not read: Permission denied", path + ": " + state.file_notice);
            r.check(state.stages.empty(), path + ": lineup read through");
            state.stages = {{"Mixer", -7.0f, 7.0f, 15.0f}};
            r.check(failure_of([&] { save_lineup(state, path); }) == "Permission denied", path + ": lineup saved");
        }
        r.check(box.read("victim/important.dat") == sample_line, "important.dat changed");
        r.check(box.read("victim/notes.txt") == lineup_text, "notes.txt changed");
        // The user's own links are followed, and ".." is the parent of where
        // the walk stands.
        SavedValues v;
        r.check(load_values(v, box.at("shared/own/deep/../noimd.dat")).empty() && bit_identical(v, sample_values()),
                "own link and ..: not read");
        r.check(failure_of([&] { save_values(SavedValues{}, box.at("shared/own/deep/../noimd.dat")); }).empty(),
                "own link and ..: not saved");
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(box.read("victim/sub/noimd.dat"), write_form(SavedValues{}));
    EXPECT_EQ(box.entries("victim"), (std::vector<std::string>{"deep", "important.dat", "mine", "mine.dat",
                                                                "notes.txt", "sub"}));
    EXPECT_EQ(box.entries("vdir"), (std::vector<std::string>{"noimd.dat", "noimd.lineup"}));
}

// The lock another save holds on the file, as in a second instance stopped
// in the middle of its save: this save fails after a bounded wait, and goes
// on as soon as the other lets go.
TEST(KeptFile, ASaveWaitsABoundedTimeForTheLockOfAnother) {
    Sandbox box;
    box.write("noimd.dat", sample_line);
    const int other = ::open(box.at("noimd.dat").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &lock), 0);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(failure_of([&] { save_values(SavedValues{}, box.at("noimd.dat")); }), "Locked by another save");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
    EXPECT_LT(waited, std::chrono::seconds(10));
    EXPECT_EQ(box.read("noimd.dat"), sample_line);
    EXPECT_EQ(box.entries(), std::vector<std::string>{"noimd.dat"});

    // Released while the save waits (the kernel lists it as a waiter).
    std::string failure = "not run";
    std::thread saving([&] { failure = failure_of([&] { save_values(SavedValues{}, box.at("noimd.dat")); }); });
    const auto waiting = [] {
        std::ifstream locks("/proc/locks");
        for (std::string line; std::getline(locks, line);)
            if (line.find("->") != std::string::npos && line.find("OFDLCK") != std::string::npos) return true;
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!waiting() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(waiting());
    ::close(other);
    saving.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(box.read("noimd.dat"), write_form(SavedValues{}));
}

TEST(SaveValues, OnlyARegularFileIsWritten) {
    Sandbox box;
    ASSERT_EQ(::mkfifo(box.at("fifo").c_str(), 0666), 0);
    ASSERT_EQ(::symlink("fifo", box.at("fifo.dat").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", box.at("null.dat").c_str()), 0);
    std::vector<std::string> names = {"fifo.dat", "null.dat"};
    if (::geteuid() == 0) {
        // A block device that no driver serves: refused before it is opened.
        ASSERT_EQ(::mknod(box.at("block").c_str(), S_IFBLK | 0666, makedev(7, 254)), 0);
        ASSERT_EQ(::symlink("block", box.at("block.dat").c_str()), 0);
        names.push_back("block.dat");
    }
    const auto before = box.entries();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(failure_of([&] { save_values(sample_values(), box.at(name)); }), "Not a regular file");
    }
    EXPECT_TRUE(S_ISFIFO(box.status("fifo").st_mode));
    if (::geteuid() == 0) {
        EXPECT_TRUE(S_ISBLK(box.status("block").st_mode));
    }
    EXPECT_EQ(box.entries(), before);
}

TEST(SaveValues, InPlaceUnderAFileSizeLimitOfZeroTouchesNothing) {
    Sandbox box;
    const std::string old = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\r\n";
    box.make_directory("locked");
    box.write("locked/noimd.dat", old, 0644);
    box.write("locked/long.dat", old + std::string(100, ' '), 0644);
    ::chmod(box.at("locked").c_str(), 0555);
    const std::string report = in_child_as_user([&](Report& r) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{0, 0};
        r.check(::setrlimit(RLIMIT_FSIZE, &limit) == 0, "setrlimit");
        for (const char* name : {"locked/noimd.dat", "locked/long.dat"}) {
            const std::string reason = failure_of([&] { save_values(sample_values(), box.at(name)); });
            r.check(reason == "File too large", std::string(name) + ": " + reason);
        }
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(box.read("locked/noimd.dat"), old);
    EXPECT_EQ(box.read("locked/long.dat"), old + std::string(100, ' '));
    EXPECT_EQ(box.entries("locked"), (std::vector<std::string>{"long.dat", "noimd.dat"}));
}

// A file shared by a group: saving keeps its group (and so the group's
// write access), whoever of the group saves.
TEST(SaveValues, GroupSharedFileKeepsItsGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "owning files as several users needs root";
    constexpr uid_t member = 65533;
    constexpr gid_t team = 60123;
    Sandbox box;
    ASSERT_EQ(::chmod(box.at("").c_str(), 0711), 0);  // the other member passes through
    box.make_directory("team", 0777);
    ASSERT_EQ(::chown(box.at("team").c_str(), 0, team), 0);
    ASSERT_EQ(::chmod(box.at("team").c_str(), 0770), 0);
    box.write("team/noimd.dat", "old\r\n", 0664);
    ASSERT_EQ(::chown(box.at("team/noimd.dat").c_str(), member, team), 0);

    // nobody, in the group, saves: a new file, still the group's.
    std::string report = in_child_as(Sandbox::nobody, Sandbox::nobody, {team}, [&](Report& r) {
        r.check(failure_of([&] { save_values(sample_values(), box.at("team/noimd.dat")); }).empty(), "not saved");
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(box.read("team/noimd.dat"), sample_line);
    EXPECT_EQ(box.status("team/noimd.dat").st_gid, team);
    EXPECT_EQ(box.status("team/noimd.dat").st_mode & 07777, 0664u);
    // and the other member can still write it.
    report = in_child_as(member, member, {team}, [&](Report& r) {
        r.check(failure_of([&] { save_values(SavedValues{}, box.at("team/noimd.dat")); }).empty(), "not saved");
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(box.read("team/noimd.dat"), write_form(SavedValues{}));
    EXPECT_EQ(box.status("team/noimd.dat").st_gid, team);

    // Someone outside the group who may write the file (and the directory)
    // cannot give a new file that group: the file is written where it stands.
    box.make_directory("open", 0777);
    ASSERT_EQ(::chown(box.at("open").c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(box.at("open").c_str(), 0777), 0);
    box.write("open/noimd.dat", std::string(100, 'x'), 0666);
    ASSERT_EQ(::chown(box.at("open/noimd.dat").c_str(), member, team), 0);
    const ino_t inode = box.status("open/noimd.dat").st_ino;
    report = in_child_as_user([&](Report& r) {
        r.check(failure_of([&] { save_values(sample_values(), box.at("open/noimd.dat")); }).empty(), "not saved");
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(box.read("open/noimd.dat"), sample_line);
    const struct stat after = box.status("open/noimd.dat");
    EXPECT_EQ(after.st_ino, inode);
    EXPECT_EQ(after.st_uid, member);
    EXPECT_EQ(after.st_gid, team);
    EXPECT_EQ(after.st_mode & 07777, 0666u);
    EXPECT_EQ(box.entries("open"), std::vector<std::string>{"noimd.dat"});
}

TEST(SaveFailureNotice, FitsOnTheKeyBarRow) {
    EXPECT_EQ(save_failure_notice("noimd.dat", "Permission denied"),
              "noimd.dat not saved: Permission denied. F7 retries, Ctrl+C in an entry quits");
    EXPECT_EQ(save_failure_notice("noimd.dat", "No space left on device"),
              "noimd.dat not saved: Disk full. F7 retries, Ctrl+C in an entry quits");
    EXPECT_EQ(save_failure_notice("noimd.lineup", "Locked by another save"),
              "noimd.lineup not saved: Locked. F7 retries, Ctrl+C in an entry quits");
    // A name is shown with its controls escaped, and shortened at its start
    // without splitting a UTF-8 character.
    EXPECT_EQ(save_failure_notice("a\x1b.dat", "Permission denied"),
              "a\\e.dat not saved: Permission denied. F7 retries, Ctrl+C in an entry quits");
    std::string accents;
    for (int i = 0; i < 40; ++i) accents += "\xc3\xa9";
    const std::string long_utf8 = save_failure_notice(accents + ".dat", "Read-only file system");
    EXPECT_LE(long_utf8.size(), 80u);
    EXPECT_TRUE(long_utf8.starts_with("...\xc3\xa9")) << long_utf8;
    const std::string long_reason = save_failure_notice("noimd.dat", std::string(60, 'r'));
    EXPECT_EQ(long_reason.size(), 80u);
    EXPECT_TRUE(long_reason.starts_with("noimd.dat not saved: rrr")) << long_reason;
    EXPECT_TRUE(long_reason.ends_with("rr.... F7 retries, Ctrl+C in an entry quits")) << long_reason;
    const std::string long_name = save_failure_notice("/a/very/long/" + std::string(80, 'd') + "/noimd.dat",
                                                      "Read-only file system");
    EXPECT_LE(long_name.size(), 80u);
    EXPECT_TRUE(long_name.starts_with("...")) << long_name;
    EXPECT_NE(long_name.find("noimd.dat not saved: Read-only"), std::string::npos) << long_name;
    EXPECT_TRUE(long_name.ends_with(". F7 retries, Ctrl+C in an entry quits")) << long_name;
}

}  // namespace
}  // namespace noimd
