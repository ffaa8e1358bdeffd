/*
 * Checks the text form in which seventeen single-precision values are kept in a file, from one
 * number's digits up to a whole save on disk. One table of read cases drives the parser twice,
 * first from a string and then through a real file, so both paths answer to the same rules. The
 * file tests work in a temporary directory that removes itself, and those that depend on
 * permission bits or a file-size limit run their saves in a forked child. The child sends what
 * went wrong back as text, and an empty report means that its checks held.
 */
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
#include "lifetime/saved_values_file.h"

namespace noimd {
namespace {

using namespace std::string_literals;

// Its seven-digit text rounds down, from 3.4028235E+38 to 3.402823E+38, so the written text stays
// within the range of a float but reads back as a slightly smaller one.
constexpr float largest = std::numeric_limits<float>::max();
// The float nearest to zero on the positive side. Seven digits are enough to find it again, so
// unlike the largest value it survives writing and reading.
constexpr float smallest_denormal = std::numeric_limits<float>::denorm_min();

// ------------------------------------------------------------ number text

TEST(NumberText, SevenDigitsInFixedOrExponentForm) {
    struct Case {
        float value;
        const char* text;
    };
    // Fixed form holds while the rounded number needs no more than seven places on either side of
    // the point: 9999999 and .0001234 stay fixed, 1E+07 and 1.234E-05 do not. The choice depends
    // on the digits left after rounding, not on the stored value. No zero stands before the point,
    // and a negative zero loses its sign.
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
        // Names the row by its expected text in a failure message, since the loop runs many rows
        // through one assertion.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(number_text(c.value), c.text);
    }
}

// The text form has no spelling for these values, so the conversion has to throw.
// UnwritableValueLeavesTheFile builds on this: the throw must come before the kept file is
// touched.
TEST(NumberText, NoTextForInfinityOrNaN) {
    EXPECT_THROW(number_text(std::numeric_limits<float>::infinity()), RunFailure);
    EXPECT_THROW(number_text(-std::numeric_limits<float>::infinity()), RunFailure);
    EXPECT_THROW(number_text(std::numeric_limits<float>::quiet_NaN()), RunFailure);
}

// ------------------------------------------------------------ write form

SavedValues sample_values() {
    // The assignments follow the order of the fields in the line, which sample_line repeats. Each
    // value comes back as the same float from seven digits, 2.4 included, so round trips can be
    // compared bit for bit.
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

// Must be changed together with sample_values, field by field. The line ends in CR LF, which
// counts towards its 64 bytes.
const std::string sample_line =
    "20,-30,-60,-40,0,20,-80,2.4,10,2610,-130.5,.0625,15,10,1,10,20\r\n";

// Compares the bytes of each float instead of using ==, so that 0 and -0 count as different and
// two NaNs with the same bits count as equal.
bool bit_identical(const SavedValues& a, const SavedValues& b) {
    for (int i = 0; i < SavedValues::count; ++i) {
        const float x = a.at(i), y = b.at(i);
        if (std::memcmp(&x, &y, sizeof x) != 0) return false;
    }
    return true;
}

TEST(WriteForm, SampleIsOneLineOf64Bytes) {
    EXPECT_EQ(write_form(sample_values()), sample_line);
    // The length matters beyond this test: WriteCutShortLeavesTheOldFile sets a limit of 20 bytes
    // and relies on the line being longer than that.
    EXPECT_EQ(sample_line.size(), 64u);
}

// Fixes two things at once: a value-initialized SavedValues holds zeros, and a zero is written as
// a lone 0 with no point.
TEST(WriteForm, SeventeenZeros) {
    EXPECT_EQ(write_form(SavedValues{}), "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n");
}

TEST(WriteForm, ReadsBackAsTheSevenDigitValue) {
    SavedValues extremes;
    const float written[] = {largest, -largest, smallest_denormal, 1e-7f, 0.1f, 1.0f / 3.0f};
    // Seven digits do not identify every float. One third is stored as 0.33333334 and written as
    // .3333333, which is nearest to the float just below it, while 1E-7 and 0.1 come back
    // unchanged.
    const float read_back[] = {3.402823e38f, -3.402823e38f, smallest_denormal,
                               1e-7f,        0.1f,          0.3333333f};
    // Fills six of the seventeen members. The others stay 0, but the line still has all its
    // fields, so the read below succeeds.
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
    // True when the read must throw. The values in stored are expected in their members even then,
    // because a failing read keeps what it had already read.
    bool fails;
};

// "from<separator>...<separator>to"
std::string numbers(int from, int to, const std::string& separator = ",") {
    // Puts the separator between numbers and not after the last, so numbers(1, 3) gives 1,2,3 and
    // each caller adds its own ending. A range with from above to gives empty text.
    std::string text;
    for (int n = from; n <= to; ++n) {
        if (n > from) text += separator;
        text += std::to_string(n);
    }
    return text;
}

// Joins irregular leading values to a run of whole numbers: values({1, 0}, 2, 16) is 1, 0, 2 and
// so on to 16, seventeen in all. The default range 1 to 0 is empty, so values({1}) is just the 1.
std::vector<float> values(std::initializer_list<float> first, int from = 1, int to = 0) {
    std::vector<float> all(first);
    for (int n = from; n <= to; ++n) all.push_back(static_cast<float>(n));
    return all;
}

// `field` as the first value of an otherwise ordinary line.
ReadCase first_field(const std::string& field, float value) {
    // The values 2 to 17 behind the field show that the odd text was consumed exactly up to its
    // comma. If it took too much or too little, they would land in the wrong members.
    return {"field " + field, field + "," + numbers(2, 17) + "\r\n", values({value}, 2, 17), false};
}

// `field` as the second value: the first is kept, the read stops there.
ReadCase overflow(const std::string& field) {
    // The number too large stands second, so that the row shows both halves of the rule: the 1
    // before it is stored, and nothing from it onwards is.
    return {"overflow " + field, "1," + field + "," + numbers(3, 17) + "\r\n", values({1}), true};
}

std::vector<ReadCase> read_cases() {
    // Joined on as a character, because a NUL written inside a plain string literal would end the
    // string when it is converted to std::string.
    const char nul = '\0';
    // Kept apart from the text that follows it: a hexadecimal escape swallows every hexadecimal
    // digit after it, so the 1E of 1E+40 would become part of the character.
    const char ctrl_z = '\x1a';
    // Each row must list either all seventeen values or, when it fails, those read before the
    // failure. A delimiter with nothing before it yields a 0: in "1,\r\n2,\r\n" the comma and the
    // line end each close a field, giving 1, 0, 2, 0. Among the hexadecimal rows, six F and 26
    // zeros are exactly the largest float, while 32 F round up to 2 to the power 128 and overflow.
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

// Takes the read as a function so that ReadValues and LoadValues share these checks, one reading
// from a string and the other from a file.
void expect_read(const ReadCase& c, const std::function<void(SavedValues&)>& read) {
    // Guards the table itself: a row said to succeed must list every member, or the loop below
    // would expect the former value in a member that was read.
    ASSERT_TRUE(c.fails || c.stored.size() == SavedValues::count)
        << "a read that succeeds fills all";
    SavedValues v = former_values();
    if (c.fails) {
        EXPECT_THROW(read(v), RunFailure);
    } else {
        EXPECT_NO_THROW(read(v));
    }
    for (int i = 0; i < SavedValues::count; ++i) {
        // Members past the stored ones must still hold the former value, which proves that a
        // failing read writes neither zeros nor a bad number into them.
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
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // made.
        char name[] = "/tmp/noimd-saved-values-XXXXXX";
        if (::mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp");
        root_ = name;
        // mkdtemp creates the directory with mode 0700, so without a change of owner a child
        // running as nobody could not enter it.
        give_away("");
    }
    ~Sandbox() {
        // Tests leave directories at mode 0555, and an ordinary user cannot delete entries from
        // those. Write permission is therefore given back before the removal. Symbolic links are
        // passed over because chmod would act on what they point to.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored))
            if (entry.is_directory() && !entry.is_symlink()) ::chmod(entry.path().c_str(), 0700);
        ::chmod(root_.c_str(), 0700);
        std::filesystem::remove_all(root_, ignored);
    }

    std::string at(const std::string& name) const {
        // An empty name means the sandbox itself, which is what entries and give_away rely on.
        return name.empty() ? root_ : root_ + "/" + name;
    }

    void write(const std::string& name, const std::string& contents, mode_t mode = 0644) const {
        // The temporary stream closes at the end of this statement, so the contents are in the
        // file before its mode is set. The separate chmod gives the exact mode, whatever the umask
        // or an earlier file left.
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
        // Directory order is unspecified, so the names are sorted to compare with a fixed list.
        // Comparing the full list also exposes a temporary file left behind by a save.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(at(directory)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    struct stat status(const std::string& name) const {
        // Zeroed first, so that a missing name gives mode 0 and fails the checks. lstat looks at a
        // link itself, which the S_ISLNK checks need.
        struct stat s {};
        ::lstat(at(name).c_str(), &s);
        return s;
    }

private:
    void give_away(const std::string& name) const {
        // Without root the files already belong to the user running the tests, and nothing is
        // done. lchown changes a link and not its target.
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

// Runs `body` in a forked child as an ordinary user: root ignores permission
// bits, so when the tests run as root the child becomes nobody first. The
// report comes back through a pipe.
std::string in_child_as_user(const std::function<void(Report&)>& body) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        ::close(pipe_fds[0]);
        Report report;
        // The order matters: groups first and the user last, because after setuid the process no
        // longer has the right to change its groups.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(Sandbox::nobody) != 0 ||
                                 ::setuid(Sandbox::nobody) != 0)) {
            report.text = "cannot become nobody\n";
        } else {
            // An exception must not leave this block, or the child would unwind into the test
            // runner and carry on with the tests as a second process.
            try {
                body(report);
            } catch (const std::exception& e) {
                report.text += "uncaught: "s + e.what() + "\n";
            }
        }
        // Sent in one write before _exit, which skips destructors and exit handlers, so the child
        // does not delete the parent's sandbox.
        const ssize_t ignored = ::write(pipe_fds[1], report.text.data(), report.text.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string text;
    char buffer[256];
    // Ends when the last writing end is closed. The parent has closed its own copy above,
    // otherwise this read would wait forever.
    for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal may have sent nothing, and an empty report would count as success
    // without this line.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text += "child ended abnormally\n";
    return text;
}

// Other exceptions pass through, to be reported by in_child_as_user as uncaught instead of being
// taken for the expected failure.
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
    // the file; blanks before the first value are skipped anyway.
    Sandbox box;
    // After 4093 blanks, the fourth byte of a row stands at offset 4096, so a number or a CR LF
    // pair can be split between two blocks of that size.
    for (const std::size_t padding : {std::size_t{0}, std::size_t{4093}}) {
        for (const ReadCase& c : read_cases()) {
            SCOPED_TRACE(c.name + " after " + std::to_string(padding) + " blanks");
            box.write("noimd.dat", std::string(padding, ' ') + c.contents);
            expect_read(c, [&](SavedValues& v) { read_values_file(v, box.at("noimd.dat")); });
        }
    }
}

TEST(LoadValues, MissingFileOrDirectoryReadsNothing) {
    Sandbox box;
    box.make_directory("noimd.dat");
    for (const std::string& path : {box.at("missing.dat"), box.at("noimd.dat")}) {
        SCOPED_TRACE(path);
        SavedValues v = former_values();
        EXPECT_THROW(read_values_file(v, path), RunFailure);
        EXPECT_TRUE(bit_identical(v, former_values()));
    }
}

TEST(SaveValues, SampleRoundTripsBitForBit) {
    Sandbox box;
    // Any of the 300 bytes surviving past the 64 of the new line would show in the comparison
    // below.
    box.write("noimd.dat", std::string(300, 'x'));  // longer than the new line
    save_values(sample_values(), box.at("noimd.dat"));
    EXPECT_EQ(box.read("noimd.dat"), sample_line);
    SavedValues loaded;
    read_values_file(loaded, box.at("noimd.dat"));
    EXPECT_TRUE(bit_identical(loaded, sample_values()));
    EXPECT_EQ(box.entries(), std::vector<std::string>{"noimd.dat"});
}

TEST(SaveValues, NewFileModeFollowsUmask) {
    Sandbox box;
    // With this umask a new file of mode 0666 becomes 0640. The mask belongs to the whole process,
    // so it is put back for the later tests.
    const mode_t before = ::umask(027);
    save_values(SavedValues{}, box.at("noimd.dat"));
    ::umask(before);
    EXPECT_EQ(box.status("noimd.dat").st_mode & 07777, 0640u);
}

TEST(SaveValues, KeepsModeAndSymbolicLink) {
    Sandbox box;
    box.make_directory("data");
    box.write("data/real.dat", "old\r\n", 0604);
    // The target is relative, so it has to be resolved from the directory of the link and not from
    // the working directory of the tests.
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
    // The same inode number afterwards shows that the save wrote into the existing file: a
    // directory of mode 0555 accepts no new file to rename over it.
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
        // Set in the child, so the limit ends with it and does not reach the other tests.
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
    // The exact lists show that the failed save left no partial file beside the link or beside its
    // target.
    EXPECT_EQ(box.entries(), (std::vector<std::string>{"data", "locked", "noimd.dat"}));
    EXPECT_EQ(box.entries("data"), std::vector<std::string>{"real.dat"});
}

}  // namespace
}  // namespace noimd
