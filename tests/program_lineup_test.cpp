// The lineup page in the whole program: opened from the main screen, its
// lineup kept in noimd.lineup beside noimd.dat (written at F7 after it, only
// once a lineup is entered and only when it changed), and "n" into panel 2.
#include <gtest/gtest.h>
#include <stdlib.h>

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
    "# noimd lineup 2\n"
    "# G/dB,NF/dB (empty: passive),IIP3/dBm,OIP3/dBm (empty: none),OP1dB/dBm (empty: none),name\n";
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
    EXPECT_EQ(read_file(dir.file("noimd.lineup")), header + "15,1.2,,,,LNA\n");

    console::ScriptedBackend again;
    again.text("4");
    EXPECT_EQ(run_program(again, dir.file("noimd.dat")), 0);
    EXPECT_EQ(text_at(again.shown(), 6, 1, 29), " 1>LNA          15.00    1.20");
}

// noimd.dat is saved first; a lineup that cannot be written then has its own
// notice, and the program stays at the menu level with the lineup in memory.
TEST(ProgramLineup, ALineupThatCannotBeSavedSaysSoOnTheKeyBarRow) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("noimd.lineup"));
    console::ScriptedBackend backend;
    backend.key(F2).key(keys::Ins).key(keys::F7);
    EXPECT_EQ(run_program(backend, dir.file("noimd.dat")), 0);
    EXPECT_EQ(read_file(dir.file("noimd.dat")), zeros);
    EXPECT_NE(backend.shown().row_text(30).find("noimd.lineup not saved: Is a directory. F7 retries"), std::string::npos)
        << backend.shown().row_text(30);
    EXPECT_EQ(backend.shown().row_text(2).substr(25, 27), std::string(27, '-')) << "back at the menu level";
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("noimd.lineup")));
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
    EXPECT_EQ(read_file(dir.file("noimd.dat")), "0,0,0,0,0,0,0,0,2.265361,198.5782,0,0,0,0,0,0,0\r\n");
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
    EXPECT_EQ(read_file(dir.file("noimd.lineup")), header + "Pin=-30\n15,1.2,5,,,LNA\n-2,,,,,\n");

    console::ScriptedBackend again;
    again.key(F2).text("v");
    EXPECT_EQ(run_program(again, dir.file("noimd.dat")), 0);
    EXPECT_EQ(text_at(again.shown(), 7, 22, 9), "    2.00p");
    EXPECT_EQ(text_at(again.shown(), 18, 14, 16), "Pin =  -30.0 dBm");
    EXPECT_EQ(text_at(again.shown(), 6, 45, 9), "    -15.0") << "Pout in the levels view";
}

}  // namespace
}  // namespace noimd
