// noimd.dat as a file: loading with its notices, saving (mode, links, a
// directory in the way, a cut write) and the notice of a failed save.
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "failure/run_failure.h"
#include "store/saved_values_file.h"
#include "testsupport/filled_values.h"
#include "testsupport/temp_directory.h"
#include "store_values_fixture.h"

namespace noimd {
namespace {

using namespace store_test;
using testsupport::filled_values;
using testsupport::filled_values_line;
using testsupport::TempDirectory;

// Puts seventeen numbers through a real file in both directions and checks what remains on disk
// and what the user is told. Loads report trouble in the text they return, while saves throw
// RunFailure. Each file test works in its own temporary directory. Where permissions or a size
// limit decide the outcome, the save runs in a forked child that collects its findings in a
// Report, and the parent then inspects the directory. The last test needs no file: it checks the
// wording and the 80-byte limit of the message for a failed save.
TEST(LoadValues, SameRulesFromAFile) {
    // The padding puts the rows across the boundary of the reads that fetch
    // the file; blanks before the first value are skipped anyway. Only an
    // out-of-range value (always the second one here) earns a notice; a file
    // that simply ends early is quiet.
    TempDirectory box("noimd-saved-values", nobody);
    // With 4093 blanks in front, the fourth byte of a row lands at offset 4096.
    for (const std::size_t padding : {std::size_t{0}, std::size_t{4093}}) {
        for (const ReadCase& c : read_cases()) {
            SCOPED_TRACE(c.name + " after " + std::to_string(padding) + " blanks");
            box.write("noimd.dat", std::string(padding, ' ') + c.contents);
            // c.fails cannot be used here, since it is also true for files that end early; only
            // the names built by overflow() start with this word.
            const bool out_of_range = c.name.starts_with("overflow");
            std::string notice;
            expect_read(c, [&](SavedValues& v) {
                notice = load_values(v, box.file("noimd.dat"));
                // load_values returns its complaint, but expect_read wants a RunFailure from a
                // failing case. Throwing after the load satisfies it, and expect_read still goes
                // on to compare the members.
                if (c.fails) throw RunFailure("stopped");
            });
            if (out_of_range) {
                // The notice speaks of 0, yet load_values only leaves the unread members alone:
                // expect_read looks for the 99 they held before. Just the end is compared because
                // the directory's path can come before the name.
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
    TempDirectory box("noimd-saved-values", nobody);
    box.make_directory("noimd.dat");
    // Relative paths keep the directory out of the notice, so its whole text can be compared.
    ASSERT_EQ(::chdir(box.file("").c_str()), 0);
    for (const std::string& path : {"missing.dat"s, "noimd.dat"s}) {
        SCOPED_TRACE(path);
        SavedValues v = former_values();
        const std::string notice = load_values(v, path);
        EXPECT_EQ(notice, path == "missing.dat"
                              ? ""
                              : "noimd.dat unreadable (Not a regular file): starting from zeros");
        EXPECT_TRUE(bit_identical(v, former_values()));
    }
    // The working directory belongs to the whole process, so a later test would otherwise inherit
    // this one.
    ASSERT_EQ(::chdir("/"), 0);
}

TEST(SaveValues, SampleRoundTripsBitForBit) {
    TempDirectory box("noimd-saved-values", nobody);
    box.write("noimd.dat", std::string(300, 'x'));  // longer than the new line
    save_values(filled_values(), box.file("noimd.dat"));
    EXPECT_EQ(box.read("noimd.dat"), filled_values_line);
    SavedValues loaded;
    load_values(loaded, box.file("noimd.dat"));
    // Compares bytes, not values, so even a zero that lost its sign would fail.
    EXPECT_TRUE(bit_identical(loaded, filled_values()));
    // A helper file left behind by the save would show up here.
    EXPECT_EQ(box.entries(), std::vector<std::string>{"noimd.dat"});
}

TEST(SaveValues, NewFileModeFollowsUmask) {
    TempDirectory box("noimd-saved-values", nobody);
    // A new file asked for with 0666 comes out as 0640 under this mask. The mask is process-wide,
    // hence the reset right after the save.
    const mode_t before = ::umask(027);
    save_values(SavedValues{}, box.file("noimd.dat"));
    ::umask(before);
    EXPECT_EQ(box.status("noimd.dat").st_mode & 07777, 0640u);
}

TEST(SaveValues, KeepsModeAndSymbolicLink) {
    TempDirectory box("noimd-saved-values", nobody);
    box.make_directory("data");
    // 0604 is deliberately unusual: a fresh file under the common umask 022 would get 0644, so a
    // mode that was not carried over is noticed.
    box.write("data/real.dat", "old\r\n", 0604);
    // A relative target is resolved from the link's own directory, not from the working directory.
    ASSERT_EQ(::symlink("data/real.dat", box.file("noimd.dat").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere.dat", box.file("dangling.dat").c_str()), 0);

    save_values(filled_values(), box.file("noimd.dat"));
    EXPECT_TRUE(S_ISLNK(box.status("noimd.dat").st_mode));
    EXPECT_EQ(std::filesystem::read_symlink(box.file("noimd.dat")), "data/real.dat");
    EXPECT_EQ(box.read("data/real.dat"), filled_values_line);
    EXPECT_EQ(box.status("data/real.dat").st_mode & 07777, 0604u);
    EXPECT_EQ(box.entries("data"), std::vector<std::string>{"real.dat"});

    // A link to a file not there yet creates the file it names.
    save_values(filled_values(), box.file("dangling.dat"));
    EXPECT_TRUE(S_ISLNK(box.status("dangling.dat").st_mode));
    EXPECT_EQ(box.read("nowhere.dat"), filled_values_line);
}

TEST(SaveValues, UnwritableValueLeavesTheFile) {
    TempDirectory box("noimd-saved-values", nobody);
    box.write("noimd.dat", filled_values_line);
    SavedValues v = filled_values();
    // A single infinite member must make the save refuse the whole set, with the file neither
    // emptied nor replaced.
    v.T = std::numeric_limits<float>::infinity();
    EXPECT_THROW(save_values(v, box.file("noimd.dat")), RunFailure);
    EXPECT_EQ(box.read("noimd.dat"), filled_values_line);
    EXPECT_EQ(box.entries(), std::vector<std::string>{"noimd.dat"});
}

TEST(SaveValues, DirectoryInTheWay) {
    TempDirectory box("noimd-saved-values", nobody);
    box.make_directory("noimd.dat");
    ASSERT_EQ(::symlink("noimd.dat", box.file("link.dat").c_str()), 0);
    // The child's user owns the box when the tests run as root, so missing permission cannot be
    // what stops these saves. Checks go into the Report because a failed EXPECT in a forked child
    // would not count in the parent.
    const std::string report = in_child_as_user([&](Report& r) {
        r.check(raises([&] { save_values(filled_values(), box.file("noimd.dat")); }),
                "directory saved");
        r.check(raises([&] { save_values(filled_values(), box.file("link.dat")); }),
                "link to directory saved");
    });
    EXPECT_EQ(report, "");
    EXPECT_TRUE(S_ISDIR(box.status("noimd.dat").st_mode));
    EXPECT_EQ(box.entries(), (std::vector<std::string>{"link.dat", "noimd.dat"}));
    // Nor may the save have put a file inside the directory.
    EXPECT_TRUE(box.entries("noimd.dat").empty());
}

TEST(SaveValues, ReadOnlyDirectory) {
    TempDirectory box("noimd-saved-values", nobody);
    box.make_directory("missing");
    box.make_directory("writable");
    // Longer than the new line, so a save in place must also cut the file, or old x's would follow
    // the text.
    box.write("writable/noimd.dat", std::string(300, 'x'), 0644);
    box.make_directory("locked");
    box.write("locked/noimd.dat", "old\r\n", 0444);
    // Writing in place keeps the inode number; putting a new file under the same name would change
    // it.
    const ino_t inode = box.status("writable/noimd.dat").st_ino;
    // Comes after the files are made, because 0555 stops an ordinary user from adding or renaming
    // entries. Writing to an existing file depends on that file's own mode.
    for (const char* name : {"missing", "writable", "locked"}) ::chmod(box.file(name).c_str(), 0555);

    const std::string report = in_child_as_user([&](Report& r) {
        r.check(raises([&] { save_values(filled_values(), box.file("missing/noimd.dat")); }),
                "created a file in a read-only directory");
        r.check(!raises([&] { save_values(filled_values(), box.file("writable/noimd.dat")); }),
                "could not write a writable file in place");
        // Both ways are closed here: the directory takes no new file, and 0444 forbids writing the
        // old one.
        r.check(raises([&] { save_values(filled_values(), box.file("locked/noimd.dat")); }),
                "wrote a read-only file");
    });
    EXPECT_EQ(report, "");
    EXPECT_TRUE(box.entries("missing").empty());
    EXPECT_EQ(box.read("writable/noimd.dat"), filled_values_line);
    EXPECT_EQ(box.status("writable/noimd.dat").st_ino, inode);
    EXPECT_EQ(box.read("locked/noimd.dat"), "old\r\n");
}

TEST(SaveValues, WriteCutShortLeavesTheOldFile) {
    TempDirectory box("noimd-saved-values", nobody);
    const std::string old = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\r\n";
    box.make_directory("data");
    box.write("data/real.dat", old, 0640);
    ASSERT_EQ(::symlink("data/real.dat", box.file("noimd.dat").c_str()), 0);
    box.make_directory("locked");
    box.write("locked/noimd.dat", old, 0644);
    ::chmod(box.file("locked").c_str(), 0555);

    const std::string report = in_child_as_user([&](Report& r) {
        // A file-size limit below the 64 bytes of the line makes the write
        // fail halfway; the signal it would raise is ignored, as the program does.
        std::signal(SIGXFSZ, SIG_IGN);
        // Holds for the child only, and for files, not for the pipe that carries the report. A
        // 64-byte write from offset 0 can store 20 bytes; one starting at the limit fails with
        // EFBIG.
        const rlimit limit{20, 20};
        r.check(::setrlimit(RLIMIT_FSIZE, &limit) == 0, "setrlimit");
        r.check(raises([&] { save_values(filled_values(), box.file("noimd.dat")); }),
                "a cut write through the link was not reported");
        // The directory allows no new file, so this save works in place. Only the raised failure
        // is asked for, not that the old text survives.
        r.check(raises([&] { save_values(filled_values(), box.file("locked/noimd.dat")); }),
                "a cut write in place was not reported");
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(box.read("data/real.dat"), old);
    EXPECT_EQ(box.status("data/real.dat").st_mode & 07777, 0640u);
    EXPECT_TRUE(S_ISLNK(box.status("noimd.dat").st_mode));
    EXPECT_EQ(std::filesystem::read_symlink(box.file("noimd.dat")), "data/real.dat");
    EXPECT_EQ(box.entries(), (std::vector<std::string>{"data", "locked", "noimd.dat"}));
    // The half-written text must not stay behind beside the link's target either.
    EXPECT_EQ(box.entries("data"), std::vector<std::string>{"real.dat"});
}

TEST(SaveFailureNotice, FitsOnTheKeyBarRow) {
    // Counts 9 + 12 + 17 + 38 = 76 bytes for name, " not saved: ", reason and ending, so it fits
    // uncut.
    EXPECT_EQ(save_failure_notice("noimd.dat", "Permission denied"),
              "noimd.dat not saved: Permission denied. F7 retries, Ctrl+C in an entry quits");
    // The system's own wording would make 82 bytes; "Disk full" brings it to 68.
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
    // Each accented letter is two bytes, so a cut in the middle of one would leave \xa9 right
    // after the dots.
    EXPECT_TRUE(long_utf8.starts_with("...\xc3\xa9")) << long_utf8;
    const std::string long_reason = save_failure_notice("noimd.dat", std::string(60, 'r'));
    // Name, middle and ending take 59 bytes, which leaves 21 for the reason: 18 r's and three
    // dots. The fourth dot in the ending below is the sentence's full stop.
    EXPECT_EQ(long_reason.size(), 80u);
    EXPECT_TRUE(long_reason.starts_with("noimd.dat not saved: rrr")) << long_reason;
    EXPECT_TRUE(long_reason.ends_with("rr.... F7 retries, Ctrl+C in an entry quits")) << long_reason;
    const std::string long_name = save_failure_notice("/a/very/long/" + std::string(80, 'd') + "/noimd.dat",
                                                      "Read-only file system");
    EXPECT_LE(long_name.size(), 80u);
    EXPECT_TRUE(long_name.starts_with("...")) << long_name;
    // The file name must survive whole. With its dots it takes 12 bytes, leaving 18 for a 21-byte
    // reason, so only the start of the reason is looked for.
    EXPECT_NE(long_name.find("noimd.dat not saved: Read-only"), std::string::npos) << long_name;
    EXPECT_TRUE(long_name.ends_with(". F7 retries, Ctrl+C in an entry quits")) << long_name;
}

}  // namespace
}  // namespace noimd
