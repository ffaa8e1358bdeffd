#pragma once
// What the tests of noimd.dat share: the read rules as a table of cases, a
// bit-for-bit comparison of value sets, and children that run as another
// user (the tests usually run as root, who ignores permission bits).
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calc/saved_values.h"
#include "failure/run_failure.h"
#include "store/values_reader.h"

namespace noimd::store_test {

using namespace std::string_literals;

inline constexpr float largest = std::numeric_limits<float>::max();
inline constexpr float smallest_denormal = std::numeric_limits<float>::denorm_min();

// The user a child drops to, and who owns the test's directory under root.
inline constexpr uid_t nobody = 65534;

inline bool bit_identical(const SavedValues& a, const SavedValues& b) {
    for (int i = 0; i < SavedValues::count; ++i) {
        const float x = a.at(i), y = b.at(i);
        if (std::memcmp(&x, &y, sizeof x) != 0) return false;
    }
    return true;
}

// ------------------------------------------------------------ read rules

struct ReadCase {
    std::string name;
    std::string contents;
    std::vector<float> stored;  // the members read, in file order
    bool fails;
};

// "from<separator>...<separator>to"
inline std::string numbers(int from, int to, const std::string& separator = ",") {
    std::string text;
    for (int n = from; n <= to; ++n) {
        if (n > from) text += separator;
        text += std::to_string(n);
    }
    return text;
}

inline std::vector<float> values(std::initializer_list<float> first, int from = 1, int to = 0) {
    std::vector<float> all(first);
    for (int n = from; n <= to; ++n) all.push_back(static_cast<float>(n));
    return all;
}

// `field` as the first value of an otherwise ordinary line.
inline ReadCase first_field(const std::string& field, float value) {
    return {"field " + field, field + "," + numbers(2, 17) + "\r\n", values({value}, 2, 17), false};
}

// `field` as the second value: the first is kept, the read stops there.
inline ReadCase overflow(const std::string& field) {
    return {"overflow " + field, "1," + field + "," + numbers(3, 17) + "\r\n", values({1}), true};
}

inline std::vector<ReadCase> read_cases() {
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
inline constexpr float former = 99.0f;

inline SavedValues former_values() {
    SavedValues v;
    for (int i = 0; i < SavedValues::count; ++i) v.at(i) = former;
    return v;
}

inline void expect_read(const ReadCase& c, const std::function<void(SavedValues&)>& read) {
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

// ------------------------------------------------------------ other users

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
inline std::string in_child_as(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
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
inline std::string in_child_as_user(const std::function<void(Report&)>& body) {
    return in_child_as(nobody, nobody, {}, body);
}

inline bool raises(const std::function<void()>& action) {
    try {
        action();
    } catch (const RunFailure&) {
        return true;
    }
    return false;
}

// What a RunFailure said, or "" when the action raised none.
inline std::string failure_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const RunFailure& failure) {
        return failure.what();
    }
    return "";
}

}  // namespace noimd::store_test
