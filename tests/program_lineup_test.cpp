// The lineup page in the whole program: opened from the main screen, its
// lineup kept in noimd.lineup beside noimd.dat (written at F7 after it, only
// once a lineup is entered and only when it changed), and "n" into panel 2.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <csignal>
#include <functional>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "testsupport/temp_directory.h"
#include "testsupport/scripted_backend.h"
#include "testsupport/screen_state.h"
#include "lifetime/program.h"

namespace noimd {
namespace {

using console::TextScreen;
namespace keys = console::keys;

// A checked fresh directory, removed afterwards.
class TempDir : public testsupport::TempDirectory {
public:
    TempDir() : TempDirectory("noimd-program-lineup") {}
};

using testsupport::read_file;
using testsupport::write_file;

using testsupport::text_at;

const std::string zeros = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n";
const std::string header =
    "# noimd lineup 4\n"
    "# G/dB,NF/dB (empty: passive),IIP3/dBm,OIP3/dBm (empty: none),OP1dB/dBm (empty: none),"
    "IIP2/dBm,OIP2/dBm (empty: none),FS/dBm (empty: not an ADC),NSD/dBFS/Hz,ADCSNR/dBFS,rate/MS/s,name\n";
const console::KeyPress F2 = keys::sc(60);

TEST(ProgramLineup, F7FromThePageSavesBothFilesAndTheLineupComesBack) {
    TempDir dir;
    console::ScriptedBackend backend;
    backend.key(F2).key(keys::Ins).key(keys::Enter).text("15\r");
    backend.key(keys::Right).key(keys::Enter).text("1.2\r");
    backend.key(keys::Left).key(keys::Left).key(keys::Enter).text("LNA\r");
    backend.key(keys::F7);
    EXPECT_EQ(run_program(backend, dir.file("noimd.dat")), 0);
    EXPECT_EQ(read_file(dir.file("noimd.dat")), zeros) << "noimd.dat keeps its form";
    EXPECT_EQ(read_file(dir.file("noimd.lineup")), header + "15,1.2,,,,,,,,,,LNA\n");

    console::ScriptedBackend again;
    again.text("4");
    EXPECT_EQ(run_program(again, dir.file("noimd.dat")), 0);
    EXPECT_EQ(text_at(again.shown(), 6, 1, 29), " 1>LNA          15.00    1.20");
}

// noimd.dat is saved first; a lineup that cannot be written then has its own
// notice, and the program stays at the menu level with the lineup in memory.
// A file-size limit lets the values' 35 bytes through but not the lineup.
TEST(ProgramLineup, ALineupThatCannotBeSavedSaysSoOnTheKeyBarRow) {
    TempDir dir;
    rlimit old_limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_limit;
    limit.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    console::ScriptedBackend backend;
    backend.key(F2).key(keys::Ins).key(keys::F7);
    const int status = run_program(backend, dir.file("noimd.dat"));
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(dir.file("noimd.dat")), zeros);
    EXPECT_NE(backend.shown().row_text(30).find("noimd.lineup not saved: File too large. F7 retries"), std::string::npos)
        << backend.shown().row_text(30);
    EXPECT_EQ(backend.shown().row_text(2).substr(25, 27), std::string(27, '-')) << "back at the menu level";
    EXPECT_EQ(read_file(dir.file("noimd.lineup")), std::nullopt);
}

// A lineup file that was not read is never replaced: once the lineup
// changes the status row says its changes will not be saved; F7 saves the
// values and ends as ever, and the line for standard error says why the
// lineup was not saved.
TEST(ProgramLineup, AFileThatWasNotReadIsLeftAsItIs) {
    const std::string newer = "# noimd lineup 99\n10,2,,,,,LNA,x\n20,3,,,,,MIX,x\n";
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        std::string notice;
    } cases[] = {
        {"a newer form", [&](const std::string& path) { write_file(path, newer); },
         "noimd.lineup was not read: a newer lineup form than this program's"},
        {"larger than 64 KiB", [](const std::string& path) { write_file(path, std::string(70030, '#')); },
         "noimd.lineup was not read: larger than 64 KiB"},
        {"a directory", [](const std::string& path) { std::filesystem::create_directory(path); },
         "noimd.lineup was not read: Not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("noimd.lineup");
        c.make(path);
        const std::optional<std::string> before = read_file(path);
        console::ScriptedBackend opened;
        opened.key(F2).key(keys::F7);
        std::string closing = "not set";
        EXPECT_EQ(run_program(opened, dir.file("noimd.dat"), &closing), 0);
        EXPECT_EQ(text_at(opened.shown(), 27, 4, c.notice.size()), c.notice);
        EXPECT_EQ(closing, "") << "nothing changed, nothing to say";

        console::ScriptedBackend backend;
        backend.key(F2).key(keys::Enter).text("-30\r").key(keys::F7);
        EXPECT_EQ(run_program(backend, dir.file("noimd.dat"), &closing), 0);
        EXPECT_EQ(text_at(backend.shown(), 27, 4, 52), "noimd.lineup was not read: changes will not be saved");
        EXPECT_EQ(closing, dir.file("noimd.lineup") + " was not saved, so as not to replace what could not be read");
        EXPECT_EQ(read_file(dir.file("noimd.dat")), zeros);
        EXPECT_EQ(read_file(path), before);
        EXPECT_EQ(std::filesystem::is_directory(path), c.name == std::string("a directory"));
    }
}

TEST(ProgramLineup, NoLineupNoFile) {
    TempDir dir;
    console::ScriptedBackend backend;
    backend.text("<").key(keys::Esc).key(F2).key(keys::Ins).key(keys::Del).key(keys::Del).key(keys::F7);
    EXPECT_EQ(run_program(backend, dir.file("noimd.dat")), 0);
    EXPECT_EQ(read_file(dir.file("noimd.dat")), zeros);
    EXPECT_EQ(read_file(dir.file("noimd.lineup")), std::nullopt);
}

TEST(ProgramLineup, EscAndSpaceGoBackToTheMenuLevel) {
    for (const console::KeyPress back : {keys::Esc, keys::Space}) {
        TempDir dir;
        console::ScriptedBackend backend;
        backend.text("2").key(F2).key(back);
        EXPECT_EQ(run_program(backend, dir.file("noimd.dat")), 0);
        const TextScreen& screen = backend.shown();
        EXPECT_EQ(text_at(screen, 2, 25, 29), " " + std::string(27, '-') + " ") << "menu marks";
        EXPECT_EQ(text_at(screen, 4, 31, 14), "2. Noise floor");
        EXPECT_EQ(text_at(screen, 30, 1, 12), "    < F1 > :");
    }
}

TEST(ProgramLineup, ADamagedFileIsShownAndNotRewritten) {
    TempDir dir;
    const std::string damaged = "15,1.2,5,LNA\nnot a stage\n-7,7,15,Mixer\n";
    write_file(dir.file("noimd.lineup"), damaged);
    console::ScriptedBackend backend;
    backend.key(F2).key(keys::Down).key(keys::F7);
    EXPECT_EQ(run_program(backend, dir.file("noimd.dat")), 0);
    EXPECT_EQ(text_at(backend.shown(), 27, 4, 42), "noimd.lineup: skipped line 2 (not a stage)");
    EXPECT_EQ(text_at(backend.shown(), 7, 1, 10), " 2>Mixer  ");
    EXPECT_EQ(read_file(dir.file("noimd.lineup")), damaged);
    EXPECT_EQ(read_file(dir.file("noimd.dat")), zeros);
}

// The status row names the file in the screen's own characters.
TEST(ProgramLineup, AUtf8FileNameOnTheStatusRow) {
    TempDir dir;
    write_file(dir.file("caf\xc3\xa9.lineup"), "not a stage\n15,1.2,5,LNA\n");
    console::ScriptedBackend backend;
    backend.key(F2).key(keys::F7);
    EXPECT_EQ(run_program(backend, dir.file("caf\xc3\xa9.dat")), 0);
    bool found = false;
    for (int row = 1; row <= console::screen_rows; ++row)
        found = found || backend.shown().row_text(row).find("caf\x82.lineup: skipped line 1") != std::string::npos;
    EXPECT_TRUE(found);
}

TEST(ProgramLineup, NCopiesTheChainsNfIntoPanelTwo) {
    TempDir dir;
    write_file(dir.file("noimd.lineup"), "15,1.2,5,LNA\n-7,7,15,Mixer\n20,4,25,IF\n");
    console::ScriptedBackend backend;
    backend.key(F2).text("n").key(keys::Esc).key(keys::F7);
    EXPECT_EQ(run_program(backend, dir.file("noimd.dat")), 0);
    EXPECT_EQ(text_at(backend.shown(), 7, 31, 19), "2. NF  =    2.27 dB");
    EXPECT_EQ(text_at(backend.shown(), 8, 31, 19), "3. T   =   198.6 K ");
    // The lineup's exact NF; panel 2 works out its T by its own arithmetic.
    EXPECT_EQ(read_file(dir.file("noimd.dat")), "0,0,0,0,0,0,0,0,2.265332,198.5749,0,0,0,0,0,0,0\r\n");
}

// The settings row and a passive stage through the whole program: kept in
// the file's new form at F7 and shown again at the next start; an old file
// is written in the new form once it changes.
TEST(ProgramLineup, SettingsAndAPassiveStageAreKept) {
    TempDir dir;
    write_file(dir.file("noimd.lineup"), "15,1.2,5,LNA\n");
    console::ScriptedBackend backend;
    backend.key(F2).key(keys::Down).key(keys::Enter).text("-30\r");
    backend.key(keys::Up).key(keys::Ins).key(keys::Enter).text("-2\r");
    backend.key(keys::Right).key(keys::Enter).text("\r");
    backend.key(keys::F7);
    EXPECT_EQ(run_program(backend, dir.file("noimd.dat")), 0);
    EXPECT_EQ(read_file(dir.file("noimd.lineup")), header + "Pin=-30\n15,1.2,5,,,,,,,,,LNA\n-2,,,,,,,,,,,\n");

    console::ScriptedBackend again;
    again.key(F2).text("v");
    EXPECT_EQ(run_program(again, dir.file("noimd.dat")), 0);
    EXPECT_EQ(text_at(again.shown(), 7, 22, 9), "    2.00p");
    EXPECT_EQ(text_at(again.shown(), 18, 14, 16), "Pin =  -30.0 dBm");
    EXPECT_EQ(text_at(again.shown(), 6, 45, 7), "  -15.0") << "Pout in the levels view";
}

}  // namespace
}  // namespace noimd
