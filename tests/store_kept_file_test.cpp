// The kept file under noimd.dat: the 64 KiB bound, only regular files read
// or written, links planted in shared directories, a file-size limit and a
// group-shared file.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>
#include <filesystem>
#include <string>
#include <vector>

#include "failure/run_failure.h"
#include "store/lineup_file.h"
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

// A reader that stops at the bound must not take half a number for a whole one. The cases place
// the bound before, inside and after a field, and check both the values stored and the notice that
// names the first value lost.
TEST(LoadValues, ReadsAtMost64KiB) {
    constexpr std::size_t bound = 64 * 1024;
    // The third case has 65536 - 13 blanks, then "1,2,3,4,5," takes 10 bytes, so only "678" of
    // 67890 lies before the bound. Value 6 must be dropped, not stored as 678. In the last case
    // the line ends exactly on the bound and nothing counts as cut.
    const struct {
        std::string name, contents;
        int stored;  // members 1..stored come from the sample line or 1..5
        std::string notice;
    } cases[] = {
        {"values after the bound", std::string(bound, ' ') + filled_values_line, 0,
         "noimd.dat: cut at 64 KiB before value 1; values 1 to 17 start from 0"},
        {"the first field runs into the bound", std::string(bound - 2, ' ') + filled_values_line, 0,
         "noimd.dat: cut at 64 KiB before value 1; values 1 to 17 start from 0"},
        {"the bound cuts the sixth value", std::string(bound - 13, ' ') + "1,2,3,4,5,67890," + numbers(7, 17), 5,
         "noimd.dat: cut at 64 KiB before value 6; values 6 to 17 start from 0"},
        {"a whole line and then 128 KiB of digits", filled_values_line + std::string(2 * bound, '9'), 17, ""},
        {"a file of exactly 64 KiB", std::string(bound - filled_values_line.size(), ' ') + filled_values_line, 17, ""},
    };
    TempDirectory box("noimd-saved-values", nobody);
    // The notices are expected to start with the name as given to load_values, so the test enters
    // the directory and passes the bare name.
    ASSERT_EQ(::chdir(box.file("").c_str()), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        box.write("noimd.dat", c.contents);
        // The values start as former, not as zeros, to show that load_values leaves the members it
        // could not read as they were. The notice's "start from 0" therefore holds only for a
        // caller that passes in zeros.
        SavedValues v = former_values();
        EXPECT_EQ(load_values(v, "noimd.dat"), c.notice);
        for (int i = 0; i < SavedValues::count; ++i) {
            // Members from index stored on must still hold former. Below that, the case with 5
            // stored values expects 1 to 5, and the cases with 17 expect the sample line's values.
            const float expected = i >= c.stored ? former : c.stored == 5 ? static_cast<float>(i + 1)
                                                                          : filled_values().at(i);
            EXPECT_EQ(v.at(i), expected) << "member " << i;
        }
    }
    // The working directory belongs to the whole process, so it is left before box goes out of
    // scope; later tests would otherwise start in a directory that is gone.
    ASSERT_EQ(::chdir("/"), 0);
}

// Each name leads to something a plain open and read could hang on: a FIFO without a writer
// blocks, /dev/zero never ends and a terminal waits for input. A loader that checks the file type
// too late would show up here as a test that does not finish.
TEST(LoadValues, AnythingButARegularFileIsUnreadableAndNeverWaits) {
    TempDirectory box("noimd-saved-values", nobody);
    ASSERT_EQ(::mkfifo(box.file("fifo").c_str(), 0666), 0);
    // The target is relative to the link's own directory. The FIFO is tried through this link and
    // directly, so that the refusal does not depend on the link.
    ASSERT_EQ(::symlink("fifo", box.file("fifo.dat").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", box.file("zero.dat").c_str()), 0);
    // O_NOCTTY keeps the test process itself from taking the new terminal as its controlling
    // terminal.
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    // The other side of the pair cannot be opened before it is unlocked. Without this step an
    // attempt to open it would fail for that reason, and the controlling-terminal check below
    // would prove nothing.
    ASSERT_EQ(::unlockpt(terminal), 0);
    ASSERT_EQ(::symlink(::ptsname(terminal), box.file("tty.dat").c_str()), 0);

    // As the test's own user: the terminal belongs to it. A new session has
    // no controlling terminal, and opening the file must not give it one.
    const std::string report = in_child_as(::geteuid(), ::getegid(), {}, [&](Report& r) {
        // A session leader without a controlling terminal is the one process that can gain one
        // merely by opening a terminal, so this sets up the case in which a careless open has an
        // effect.
        r.check(::setsid() >= 0, "setsid");
        r.check(::chdir(box.file("").c_str()) == 0, "chdir");
        for (const char* name : {"fifo.dat", "fifo", "zero.dat", "tty.dat"}) {
            SavedValues v = former_values();
            const std::string notice = load_values(v, name);
            r.check(notice == std::string(name) + " unreadable (Not a regular file): starting from zeros",
                    std::string(name) + ": " + notice);
            r.check(bit_identical(v, former_values()), std::string(name) + ": values changed");
        }
        // Opening /dev/tty fails in a process without a controlling terminal. Success here would
        // mean that loading tty.dat had attached the terminal to the session.
        r.check(::open("/dev/tty", O_RDONLY) < 0, "the terminal became the controlling terminal");
    });
    ::close(terminal);
    // Checks made in the child come back as text, so an empty report means that none of them
    // failed. The other tests that use a child rely on the same rule.
    EXPECT_EQ(report, "");
}

TEST(LoadValues, WriteOnlyFileSaysSo) {
    TempDirectory box("noimd-saved-values", nobody);
    // Mode 0200 lets the owner write but not read. Root is not held back by permission bits, so
    // the load runs in a child as an ordinary user; otherwise it could succeed and the test would
    // fail when run as root.
    box.write("noimd.dat", filled_values_line, 0200);
    const std::string report = in_child_as_user([&](Report& r) {
        r.check(::chdir(box.file("").c_str()) == 0, "chdir");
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
    // This uid has to differ from both root and nobody, because links owned by the directory's
    // owner or by the saving user are followed.
    constexpr uid_t attacker = 65533;
    TempDirectory box("noimd-saved-values", nobody);
    box.make_directory("victim", 0700);
    box.write("victim/real.dat", filled_values_line, 0600);
    ASSERT_EQ(::mkdir(box.file("shared").c_str(), 0777), 0);
    // The mode given to mkdir is reduced by the umask, so chmod sets it in full, sticky bit
    // included. Since the test runs as root and uses plain mkdir, the directory belongs to root,
    // which the by-owner.dat link depends on.
    ASSERT_EQ(::chmod(box.file("shared").c_str(), 01777), 0);
    const auto plant = [&](const std::string& target, const std::string& name, uid_t owner) {
        ASSERT_EQ(::symlink(box.file(target).c_str(), box.file("shared/" + name).c_str()), 0);
        // lchown changes the link itself. chown would follow it, and so would change the owner of
        // the victim's file or fail on the dangling link.
        ASSERT_EQ(::lchown(box.file("shared/" + name).c_str(), owner, owner), 0);
    };
    plant("victim/real.dat", "to-file.dat", attacker);
    // The target does not exist. A save that followed this link would create victim/new.dat, which
    // the list of entries in victim would reveal at the end.
    plant("victim/new.dat", "dangling.dat", attacker);
    plant("shared/to-file.dat", "chain.dat", nobody);  // the victim's own link to a planted one
    plant("victim/real.dat", "own.dat", nobody);
    plant("victim/real.dat", "by-owner.dat", 0);  // the directory's owner: root

    const std::string report = in_child_as_user([&](Report& r) {
        for (const char* name : {"to-file.dat", "dangling.dat", "chain.dat"}) {
            const std::string path = box.file("shared/"s + name);
            // failure_of gives the text of the failure, or an empty string when the save went
            // through. The same helper therefore serves for the refusals here and for the
            // permitted save further down.
            r.check(failure_of([&] { save_values(SavedValues{}, path); }) == "Permission denied",
                    std::string(name) + ": saved through");
            SavedValues v = former_values();
            const std::string notice = load_values(v, path);
            r.check(notice.ends_with(" unreadable (Permission denied): starting from zeros"), notice);
            r.check(bit_identical(v, former_values()), std::string(name) + ": read through");
        }
        // This has to come before the save through own.dat, which is allowed and replaces the text
        // of this same file.
        r.check(box.read("victim/real.dat") == filled_values_line, "the victim's file changed");
        // Links of the user or of the directory's owner are followed.
        for (const char* name : {"own.dat", "by-owner.dat"}) {
            SavedValues v;
            r.check(load_values(v, box.file("shared/"s + name)).empty(), std::string(name) + ": notice");
            r.check(bit_identical(v, filled_values()), std::string(name) + ": not read");
        }
        r.check(failure_of([&] { save_values(SavedValues{}, box.file("shared/own.dat")); }).empty(),
                "own link: not saved");
    });
    EXPECT_EQ(report, "");
    // The save through the user's own link must land in the file the link leads to, and leave no
    // temporary file beside it.
    EXPECT_EQ(box.read("victim/real.dat"), write_form(SavedValues{}));
    EXPECT_EQ(box.entries("victim"), std::vector<std::string>{"real.dat"});
    EXPECT_EQ(box.entries("shared"), (std::vector<std::string>{"by-owner.dat", "chain.dat", "dangling.dat",
                                                               "own.dat", "to-file.dat"}));
    // Saving by renaming a new file onto the given path would replace the link with a regular
    // file. All five names must still be links, own.dat included.
    for (const std::string& name : box.entries("shared")) EXPECT_TRUE(S_ISLNK(box.status("shared/" + name).st_mode));
}

// Every link on the way is checked, not only those at the last component: a
// planted link in the middle of the path, and one met inside the target of
// the user's own link, are refused for reading and for writing, for the
// values file and the lineup file alike.
TEST(KeptFile, LinksPlantedOnTheWayAreNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "owning files as several users needs root";
    constexpr uid_t attacker = 65533;
    // The text holds one readable stage, so an empty stage list after loading shows that the file
    // was refused and not merely found to be empty.
    const std::string lineup_text = "# noimd lineup\n15,1.2,5,LNA\n";
    TempDirectory box("noimd-saved-values", nobody);
    box.make_directory("victim", 0700);
    box.write("victim/important.dat", filled_values_line, 0600);
    box.write("victim/notes.txt", lineup_text, 0600);
    ASSERT_EQ(::mkdir(box.file("shared").c_str(), 0777), 0);
    ASSERT_EQ(::chmod(box.file("shared").c_str(), 01777), 0);
    // The attacker's own directory, whose links lead to the victim's files.
    ASSERT_EQ(::mkdir(box.file("vdir").c_str(), 0755), 0);
    ASSERT_EQ(::symlink(box.file("victim/important.dat").c_str(), box.file("vdir/noimd.dat").c_str()), 0);
    ASSERT_EQ(::symlink(box.file("victim/notes.txt").c_str(), box.file("vdir/noimd.lineup").c_str()), 0);
    for (const char* name : {"vdir", "vdir/noimd.dat", "vdir/noimd.lineup"})
        ASSERT_EQ(::lchown(box.file(name).c_str(), attacker, attacker), 0);
    // Unlike the helper in the test above, this one takes the target as it stands, so that
    // relative targets can be set up too.
    const auto link = [&](const std::string& target, const std::string& name, uid_t owner) {
        ASSERT_EQ(::symlink(target.c_str(), box.file(name).c_str()), 0);
        ASSERT_EQ(::lchown(box.file(name).c_str(), owner, owner), 0);
    };
    link(box.file("vdir"), "shared/rx", attacker);                         // planted, mid-path
    link(box.file("shared/rx"), "victim/mine", nobody);            // the victim's, into it
    link("../shared/rx/noimd.dat", "victim/mine.dat", nobody);   // relative, through it
    link(box.file("victim"), "shared/own", nobody);                // the victim's own: followed
    box.make_directory("victim/sub");
    box.make_directory("victim/sub/inner");
    box.write("victim/sub/noimd.dat", filled_values_line);
    link("sub/inner", "victim/deep", nobody);  // deep/.. is sub, not victim

    const std::string report = in_child_as_user([&](Report& r) {
        // For example, victim/mine leads to shared/rx, and that to vdir, where noimd.dat leads
        // back to the victim's important.dat. The first link belongs to the user and is allowed;
        // the walk must stop at shared/rx. The last path passes through the planted link, leaves
        // by ".." and enters it again.
        for (const std::string& path : {box.file("shared/rx/noimd.dat"), box.file("victim/mine/noimd.dat"),
                                       box.file("victim/mine.dat"), box.file("shared/rx/../rx/noimd.dat")}) {
            r.check(failure_of([&] { save_values(SavedValues{}, path); }) == "Permission denied",
                    path + ": saved through");
            SavedValues v = former_values();
            const std::string notice = load_values(v, path);
            r.check(notice.ends_with(" unreadable (Permission denied): starting from zeros"), path + ": " + notice);
            r.check(bit_identical(v, former_values()), path + ": read through");
        }
        for (const std::string& path : {box.file("shared/rx/noimd.lineup"), box.file("victim/mine/noimd.lineup")}) {
            lineup::LineupState state;
            load_lineup(state, path);
            r.check(state.file_notice == "noimd.lineup was not read: Permission denied", path + ": " + state.file_notice);
            r.check(state.stages.empty(), path + ": lineup read through");
            // The lineup is changed so that there is something to save. As this state remembers
            // that its file was not read, save_lineup returns false instead of trying to write.
            state.stages = {{"Mixer", -7.0f, 7.0f, 15.0f}};
            r.check(!save_lineup(state, path), path + ": a lineup not read was replaced");
            // A state that never loaded the file has no such memory, so the save goes as far as
            // the path itself. There the planted link must stop it with a failure.
            lineup::LineupState fresh;
            fresh.stages = state.stages;
            r.check(failure_of([&] { save_lineup(fresh, path); }) == "Permission denied", path + ": lineup saved");
        }
        r.check(box.read("victim/important.dat") == filled_values_line, "important.dat changed");
        r.check(box.read("victim/notes.txt") == lineup_text, "notes.txt changed");
        // The user's own links are followed, and ".." is the parent of where
        // the walk stands.
        SavedValues v;
        // The walk goes from shared/own to victim, from deep to victim/sub/inner, and by ".." to
        // victim/sub, where noimd.dat lies. Shortening "deep/.." in the text of the path would
        // give victim/noimd.dat, which does not exist.
        r.check(load_values(v, box.file("shared/own/deep/../noimd.dat")).empty() && bit_identical(v, filled_values()),
                "own link and ..: not read");
        r.check(failure_of([&] { save_values(SavedValues{}, box.file("shared/own/deep/../noimd.dat")); }).empty(),
                "own link and ..: not saved");
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(box.read("victim/sub/noimd.dat"), write_form(SavedValues{}));
    // A save that had resolved ".." by text alone would have left a noimd.dat in this list.
    EXPECT_EQ(box.entries("victim"), (std::vector<std::string>{"deep", "important.dat", "mine", "mine.dat",
                                                                "notes.txt", "sub"}));
    EXPECT_EQ(box.entries("vdir"), (std::vector<std::string>{"noimd.dat", "noimd.lineup"}));
}

// The lock another save holds on the file, as in a second instance stopped
// in the middle of its save: this save fails after a bounded wait, and goes
// on as soon as the other lets go.
TEST(KeptFile, ASaveWaitsABoundedTimeForTheLockOfAnother) {
    TempDirectory box("noimd-saved-values", nobody);
    box.write("noimd.dat", filled_values_line);
    // A write lock needs a descriptor open for writing, hence O_RDWR although nothing is written
    // through it.
    const int other = ::open(box.file("noimd.dat").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // The zeroed fields matter: a length of 0 locks to the end of the file however far it grows,
    // and l_pid must be 0 for this kind of lock.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // An open-file-description lock belongs to this one open of the file, so it conflicts with the
    // save's own open in the same process. A classic F_SETLK lock belongs to the process and would
    // not stand in the way of the save.
    ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &lock), 0);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(failure_of([&] { save_values(SavedValues{}, box.file("noimd.dat")); }), "Locked by another save");
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower limit shows that the save really waited and did not give up at the first refusal.
    // The upper one is wide, to allow for a slow machine.
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
    EXPECT_LT(waited, std::chrono::seconds(10));
    EXPECT_EQ(box.read("noimd.dat"), filled_values_line);
    EXPECT_EQ(box.entries(), std::vector<std::string>{"noimd.dat"});

    // Released while the save waits (the kernel lists it as a waiter).
    std::string failure = "not run";
    // The thread writes failure and the test reads it only after join, so the string needs no lock
    // of its own.
    std::thread saving([&] { failure = failure_of([&] { save_values(SavedValues{}, box.file("noimd.dat")); }); });
    // In /proc/locks a line with "->" stands for a request that is blocked by another lock, and
    // OFDLCK marks the open-file-description kind.
    const auto waiting = [] {
        std::ifstream locks("/proc/locks");
        for (std::string line; std::getline(locks, line);)
            if (line.find("->") != std::string::npos && line.find("OFDLCK") != std::string::npos) return true;
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!waiting() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The loop above also ends at its deadline, so this makes sure that a waiter was really seen
    // before the lock is let go. Closing the descriptor then releases the lock, and the save
    // should go on without a failure.
    EXPECT_TRUE(waiting());
    ::close(other);
    saving.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(box.read("noimd.dat"), write_form(SavedValues{}));
}

// Writing to /dev/null would succeed and lose the values without a word, and opening a FIFO for
// writing waits for a reader. Both must be refused by their type, even when reached through a
// link.
TEST(SaveValues, OnlyARegularFileIsWritten) {
    TempDirectory box("noimd-saved-values", nobody);
    ASSERT_EQ(::mkfifo(box.file("fifo").c_str(), 0666), 0);
    ASSERT_EQ(::symlink("fifo", box.file("fifo.dat").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", box.file("null.dat").c_str()), 0);
    std::vector<std::string> names = {"fifo.dat", "null.dat"};
    // Making a device node needs root, so other users run the test with the first two names alone.
    if (::geteuid() == 0) {
        // A block device that no driver serves: refused before it is opened.
        ASSERT_EQ(::mknod(box.file("block").c_str(), S_IFBLK | 0666, makedev(7, 254)), 0);
        ASSERT_EQ(::symlink("block", box.file("block.dat").c_str()), 0);
        names.push_back("block.dat");
    }
    const auto before = box.entries();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(failure_of([&] { save_values(filled_values(), box.file(name)); }), "Not a regular file");
    }
    // The nodes must keep their types, which shows that no regular file was put in their place;
    // the list of names alone would not show it.
    EXPECT_TRUE(S_ISFIFO(box.status("fifo").st_mode));
    if (::geteuid() == 0) {
        EXPECT_TRUE(S_ISBLK(box.status("block").st_mode));
    }
    EXPECT_EQ(box.entries(), before);
}

// Mode 0555 on the directory means that an ordinary user can create no new file there, so the save
// has to write into the existing one. The limit then makes that fail, and the old text must
// survive, for a file of 43 bytes and for one of 143.
TEST(SaveValues, InPlaceUnderAFileSizeLimitOfZeroTouchesNothing) {
    TempDirectory box("noimd-saved-values", nobody);
    const std::string old = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\r\n";
    box.make_directory("locked");
    box.write("locked/noimd.dat", old, 0644);
    box.write("locked/long.dat", old + std::string(100, ' '), 0644);
    ::chmod(box.file("locked").c_str(), 0555);
    const std::string report = in_child_as_user([&](Report& r) {
        // Writing beyond the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored the write fails with "File too large", which the save can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{0, 0};
        // An ordinary user cannot raise a lowered hard limit again, so it is set only in the child
        // and does not reach the other tests.
        r.check(::setrlimit(RLIMIT_FSIZE, &limit) == 0, "setrlimit");
        for (const char* name : {"locked/noimd.dat", "locked/long.dat"}) {
            const std::string reason = failure_of([&] { save_values(filled_values(), box.file(name)); });
            r.check(reason == "File too large", std::string(name) + ": " + reason);
        }
    });
    EXPECT_EQ(report, "");
    // The limit does not stop a file from being cut shorter. A save that emptied the file before
    // it tried to write would therefore have lost the old values here.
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
    TempDirectory box("noimd-saved-values", nobody);
    ASSERT_EQ(::chmod(box.file("").c_str(), 0711), 0);  // the other member passes through
    box.make_directory("team", 0777);
    ASSERT_EQ(::chown(box.file("team").c_str(), 0, team), 0);
    ASSERT_EQ(::chmod(box.file("team").c_str(), 0770), 0);
    box.write("team/noimd.dat", "old\r\n", 0664);
    ASSERT_EQ(::chown(box.file("team/noimd.dat").c_str(), member, team), 0);

    // nobody, in the group, saves: a new file, still the group's.
    std::string report = in_child_as(nobody, nobody, {team}, [&](Report& r) {
        r.check(failure_of([&] { save_values(filled_values(), box.file("team/noimd.dat")); }).empty(), "not saved");
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(box.read("team/noimd.dat"), filled_values_line);
    EXPECT_EQ(box.status("team/noimd.dat").st_gid, team);
    // Without the group's write bit the other member's save below, which may find a file owned by
    // nobody, could no longer write to it.
    EXPECT_EQ(box.status("team/noimd.dat").st_mode & 07777, 0664u);
    // and the other member can still write it.
    report = in_child_as(member, member, {team}, [&](Report& r) {
        r.check(failure_of([&] { save_values(SavedValues{}, box.file("team/noimd.dat")); }).empty(), "not saved");
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(box.read("team/noimd.dat"), write_form(SavedValues{}));
    EXPECT_EQ(box.status("team/noimd.dat").st_gid, team);

    // Someone outside the group who may write the file (and the directory)
    // cannot give a new file that group: the file is written where it stands.
    box.make_directory("open", 0777);
    ASSERT_EQ(::chown(box.file("open").c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(box.file("open").c_str(), 0777), 0);
    box.write("open/noimd.dat", std::string(100, 'x'), 0666);
    ASSERT_EQ(::chown(box.file("open/noimd.dat").c_str(), member, team), 0);
    // The inode number tells writing in place from replacement: a new file renamed over the old
    // one would have another number.
    const ino_t inode = box.status("open/noimd.dat").st_ino;
    report = in_child_as_user([&](Report& r) {
        r.check(failure_of([&] { save_values(filled_values(), box.file("open/noimd.dat")); }).empty(), "not saved");
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(box.read("open/noimd.dat"), filled_values_line);
    const struct stat after = box.status("open/noimd.dat");
    EXPECT_EQ(after.st_ino, inode);
    EXPECT_EQ(after.st_uid, member);
    EXPECT_EQ(after.st_gid, team);
    EXPECT_EQ(after.st_mode & 07777, 0666u);
    // If a temporary file was tried before falling back to writing in place, it must be gone.
    EXPECT_EQ(box.entries("open"), std::vector<std::string>{"noimd.dat"});
}

}  // namespace
}  // namespace noimd
