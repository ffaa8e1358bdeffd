// The whole program on a scripted console: start-up from a missing or short
// noimd.dat, saving on F7, and the ways back to the menu level.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/scripted_backend.h"
#include "testsupport/screen_state.h"
#include "testsupport/temp_directory.h"
#include "lifetime/program.h"

namespace noimd {
namespace {

using console::KeyPress;
using console::TextScreen;
namespace keys = console::keys;

class TempDir : public testsupport::TempDirectory {
public:
    TempDir() : TempDirectory("noimd-program") {}
};

using testsupport::read_file;
using testsupport::write_file;

using testsupport::text_at;

using testsupport::screen_state;

TEST(Program, FirstRunShowsZerosAndF7WritesSeventeenZeros) {
    TempDir dir;
    console::ScriptedBackend backend;
    backend.key(keys::F7);
    EXPECT_EQ(run_program(backend, dir.file("noimd.dat")), 0);

    const TextScreen& screen = backend.shown();
    EXPECT_EQ(screen_state(screen), "Menu");
    EXPECT_EQ(text_at(screen, 6, 5, 19), "1. Pi  =    0.0 dBm");
    EXPECT_EQ(text_at(screen, 6, 31, 20), "1. B   =   0.000 kHz");
    EXPECT_EQ(text_at(screen, 11, 56, 18), "5. G1  =   0.00 dB");
    EXPECT_EQ(read_file(dir.file("noimd.dat")), "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n");
}

TEST(Program, AFileWithFiveNumbersLoadsFive) {
    TempDir dir;
    write_file(dir.file("noimd.dat"), "20,-30,-60,-40,1.5\r\n");
    console::ScriptedBackend backend;
    backend.key(keys::F7);
    EXPECT_EQ(run_program(backend, dir.file("noimd.dat")), 0);

    const TextScreen& screen = backend.shown();
    EXPECT_EQ(screen_state(screen), "Menu");
    EXPECT_EQ(text_at(screen, 6, 5, 19), "1. Pi  =  -30.0 dBm");
    EXPECT_EQ(text_at(screen, 7, 5, 19), "2. IM  =  -60.0 dBc");
    EXPECT_EQ(text_at(screen, 8, 5, 18), "3. G   =   20.0 dB");
    EXPECT_EQ(text_at(screen, 10, 5, 19), "4. Pix =  -40.0 dBm");
    EXPECT_EQ(text_at(screen, 6, 31, 20), "1. B   =   0.000 kHz");
    EXPECT_EQ(read_file(dir.file("noimd.dat")), "20,-30,-60,-40,1.5,0,0,0,0,0,0,0,0,0,0,0,0\r\n");
}

// Readings typed in dBm pass the Pon > Poff rule but are no measurement: the
// recovery runs (menu level, no results) and the typed Poff is kept.
TEST(Program, NoMeasurementEndsAtTheMenuWithTheReadingKept) {
    TempDir dir;
    write_file(dir.file("noimd.dat"), "0,0,0,0,0,0,0,0,0,0,0,0,15,-80,5,10,20\r\n");
    console::ScriptedBackend backend;
    backend.key(keys::ch('3')).key(keys::ch('1')).text("-90").key(keys::Enter).key(keys::F7);
    EXPECT_EQ(run_program(backend, dir.file("noimd.dat")), 0);

    const TextScreen& screen = backend.shown();
    EXPECT_EQ(screen_state(screen), "Menu");
    EXPECT_EQ(text_at(screen, 6, 56, 18), "1. Poff= -90.00   ");
    for (int row = 13; row <= 21; ++row) EXPECT_EQ(text_at(screen, row, 56, 25), std::string(25, ' ')) << row;
    EXPECT_EQ(read_file(dir.file("noimd.dat")), "0,0,0,0,0,0,0,0,0,0,0,0,15,-80,-90,10,20\r\n");
}

TEST(Program, WaysBackToTheMenuAndOut) {
    const struct {
        const char* name;
        std::vector<std::optional<KeyPress>> steps;  // nullopt: a modifier alone
        bool writable;                                // the data directory exists
        bool saved;
        const char* state;  // what the program showed when it last waited
    } cases[] = {
        {"F7 inside the pages does not end", {keys::ch('2'), keys::F1, keys::F7}, true, false, "Menu"},
        // F7 is read as soon as the screen is rebuilt: the blank screen was the last one shown.
        {"F7 wakes the blanked screen, then saves and ends", {keys::CtrlU, keys::F7}, true, true, "Blanked"},
        {"1 wakes the blanked screen and opens panel 1", {keys::ch('3'), keys::CtrlU, keys::ch('1')}, true, false,
         "Panel1"},
        {"a modifier wakes, nothing follows", {keys::ch('2'), keys::AltY, std::nullopt}, true, false, "Menu"},
        {"A saves and ends from panel 2", {keys::ch('2'), keys::ch('A')}, true, true, "Panel2"},
        // B is 0, so the noise floor takes the logarithm of zero.
        {"a failed recomputation ends at the menu", {keys::ch('2'), keys::Enter}, true, false, "Menu"},
        {"a failed save keeps the program at the menu", {keys::ch('1'), keys::F7}, false, false, "Menu"},
        {"and it reads on after it", {keys::F7, keys::F7, keys::ch('3')}, false, false, "Panel3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = c.writable ? dir.file("noimd.dat") : dir.file("missing") + "/noimd.dat";
        console::ScriptedBackend backend;
        for (const auto& step : c.steps) {
            if (step) backend.key(*step);
            else backend.modifier();
        }
        EXPECT_EQ(run_program(backend, path), 0);
        EXPECT_EQ(read_file(path).has_value(), c.saved);
        EXPECT_FALSE(backend.events_left());
        EXPECT_EQ(screen_state(backend.shown()), c.state);
        if (std::string(c.state) != "Blanked") {
            EXPECT_EQ(backend.shown().palette(0), (console::Rgb6{0, 0, 40}));
        }
    }
}

// Every screen the program presented, one per wait for a key.
class RecordingBackend : public console::ScriptedBackend {
public:
    void present(const TextScreen& screen, const console::CursorMark& mark) override {
        frames.push_back(screen);
        ScriptedBackend::present(screen, mark);
    }
    std::vector<TextScreen> frames;
};

const std::string key_bar = "    < F1 > : info            < F7 > : exit                            QELTA ";

std::string padded(std::string text) {
    text.resize(80, ' ');
    return text;
}

// Rows 1 to 29 of two screens are the same: nothing scrolled.
bool same_above_key_bar(const TextScreen& a, const TextScreen& b) {
    for (int row = 1; row < console::screen_rows; ++row)
        if (a.row_text(row) != b.row_text(row) || a.row_attributes(row) != b.row_attributes(row)) return false;
    return true;
}

// A notice replaces the key bar, in its colours, until the next key; that
// key puts the key bar back and then does what it always does.
TEST(Program, NoticesStandOnTheKeyBarRowUntilTheNextKey) {
    TempDir dir;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.file(""));

    // The menu level as every start shows it, to compare rows 1 to 29 with.
    RecordingBackend plain;
    plain.key(keys::ch('2'));
    run_program(plain, "none.dat");
    const TextScreen& menu = plain.frames.at(0);
    ASSERT_EQ(menu.row_text(30), padded(key_bar));

    const struct {
        const char* name;
        std::function<void()> setup;
        const char* path;
        std::vector<KeyPress> keys;
        std::size_t notice_frame;  // the frame that shows the notice; the next shows the key acting
        const char* notice;
        const char* state_after;
        std::optional<std::string> saved;
    } cases[] = {
        {"noimd.dat is a directory",
         [] { std::filesystem::create_directory("noimd.dat"); }, "noimd.dat", {keys::ch('2')}, 0,
         "noimd.dat unreadable (Not a regular file): starting from zeros", "Panel2", std::nullopt},
        {"an out-of-range second value, then F7 saves what is shown",
         [] { write_file("noimd.dat", "1,1E+40,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\r\n"); }, "noimd.dat",
         {keys::ch('3'), keys::F7}, 0, "noimd.dat: value 2 out of range; values 2 to 17 start from 0", "Panel3",
         "1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n"},
        // A name in UTF-8 is shown in the screen's own characters, '?' where
        // it has none; a control character in it shows escaped.
        {"a UTF-8 name", [] { std::filesystem::create_directory("caf\xc3\xa9.dat"); }, "caf\xc3\xa9.dat",
         {keys::ch('2')}, 0, "caf\x82.dat unreadable (Not a regular file): starting from zeros", "Panel2",
         std::nullopt},
        {"a name with a letter the screen lacks and an escape",
         [] { std::filesystem::create_directory("\xd0\xb6\x1b.dat"); }, "\xd0\xb6\x1b.dat", {keys::ch('2')}, 0,
         "?\\e.dat unreadable (Not a regular file): starting from zeros", "Panel2", std::nullopt},
        {"a failed save, then a key that opens panel 3", [] {}, "missing/noimd.dat",
         {keys::ch('1'), keys::F7, keys::ch('3')}, 2,
         "missing/noimd.dat not saved: No such file. F7 retries, Ctrl+C in an entry quits", "Panel3",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("noimd.dat");
        c.setup();
        RecordingBackend backend;
        for (const KeyPress& key : c.keys) backend.key(key);
        EXPECT_EQ(run_program(backend, c.path), 0);
        ASSERT_GT(backend.frames.size(), c.notice_frame + 1);

        const TextScreen& notice = backend.frames[c.notice_frame];
        EXPECT_EQ(screen_state(notice), "Menu");
        EXPECT_EQ(notice.row_text(30), padded(c.notice));
        EXPECT_EQ(notice.row_attributes(30), std::string(80, '3'));
        EXPECT_TRUE(same_above_key_bar(notice, menu) || std::string(c.name).starts_with("an out"));
        EXPECT_EQ(notice.row_text(29), menu.row_text(29));
        EXPECT_EQ(notice.row_text(1), menu.row_text(1));

        const TextScreen& after = backend.frames[c.notice_frame + 1];
        EXPECT_EQ(after.row_text(30), menu.row_text(30));
        EXPECT_EQ(after.row_attributes(30), menu.row_attributes(30));
        EXPECT_EQ(screen_state(after), c.state_after);
        if (c.saved) {
            EXPECT_EQ(read_file("noimd.dat"), c.saved);
        }
        EXPECT_FALSE(std::filesystem::exists("missing"));
    }
    // A missing or short file shows nothing.
    write_file("short.dat", "1,2,3\r\n");
    RecordingBackend quiet;
    quiet.key(keys::ch('2')).key(keys::ch('1'));
    run_program(quiet, "short.dat");
    for (const TextScreen& frame : quiet.frames) EXPECT_EQ(frame.row_text(30), padded(key_bar));
    EXPECT_EQ(screen_state(quiet.frames.back()), "Menu");

    std::filesystem::current_path(before);
}

// A recomputation that fails runs the recovery as every failure does, and
// then says why on the key bar row until the next key, which acts as it
// would have without the notice.
TEST(Program, AFailedCalculationSaysWhyOnTheKeyBarRow) {
    TempDir dir;
    const std::string blank_values = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n";
    const struct {
        const char* name;
        std::string file;  // empty: none
        std::vector<KeyPress> keys;  // up to and with the key whose action fails
        const char* notice;
        KeyPress next;
        const char* state_after;
        const char* saved;  // by F7 after the next key; nullptr: not looked at
    } cases[] = {
        {"panel 1: IP3i beyond the single range", "0,0,-3E+38,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n",
         {keys::ch('1'), keys::ch('i'), keys::ch('3'), keys::ch('e'), keys::ch('3'), keys::ch('8'), keys::Enter},
         "IMD: IP3i = Pi - IM/2 is beyond 3.4E+38: Pi or IM is too large", keys::ch('3'), "Panel3",
         "0,3E+38,-3E+38,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n"},
        {"panel 2: B of 0 typed", "", {keys::ch('2'), keys::ch('b'), keys::ch('0'), keys::Enter},
         "Noise floor: B must be above 0 kHz", keys::ch('1'), "Panel1", blank_values.c_str()},
        {"panel 2: an NF step with B 0", "", {keys::ch('2'), keys::Up}, "Noise floor: B must be above 0 kHz",
         keys::ch('3'), "Panel3", nullptr},
        {"panel 3: ENR before the readings", "", {keys::ch('3'), keys::ch('e'), keys::ch('5'), keys::Enter},
         "NF measurement: Poff and Pon must be above 0 (linear readings, not dBm)", keys::ch('1'), "Panel1",
         "0,0,0,0,0,0,0,0,0,0,0,0,5,0,0,0,0\r\n"},
        {"panel 3: loaded readings with Pon below Poff", "0,0,0,0,0,0,0,0,0,0,0,0,15,1,2,0,0\r\n",
         {keys::ch('3'), keys::Enter}, "NF measurement: Y = Pon/Poff must be above 1 (linear readings, not dBm)",
         keys::Esc, "Menu", "0,0,0,0,0,0,0,0,0,0,0,0,15,1,2,0,0\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("noimd.dat");
        std::filesystem::remove(path);
        if (!c.file.empty()) write_file(path, c.file);
        RecordingBackend backend;
        for (const KeyPress& key : c.keys) backend.key(key);
        backend.key(c.next).key(keys::F7);
        EXPECT_EQ(run_program(backend, path), 0);
        EXPECT_FALSE(backend.events_left());

        std::size_t at = 0;
        while (at < backend.frames.size() && backend.frames[at].row_text(30) != padded(c.notice)) ++at;
        ASSERT_LT(at + 1, backend.frames.size()) << "no notice";
        const TextScreen& notice = backend.frames[at];
        EXPECT_EQ(screen_state(notice), "Menu");
        EXPECT_EQ(notice.row_attributes(30), std::string(80, '3'));

        // Rows 1 to 29 are the screen the recovery drew, unscrolled: the
        // one a start on the values it left shows.
        RecordingBackend fresh;
        fresh.key(keys::F7);
        run_program(fresh, path);
        ASSERT_FALSE(fresh.frames.empty());
        EXPECT_TRUE(same_above_key_bar(notice, fresh.frames[0]));

        const TextScreen& after = backend.frames[at + 1];
        EXPECT_EQ(after.row_text(30), padded(key_bar));
        EXPECT_EQ(screen_state(after), c.state_after);
        // What was stored before the failure stays stored.
        if (c.saved) {
            EXPECT_EQ(read_file(path), c.saved);
        }
    }
}

// The dynamic range is shown only from two known figures: IP3i and Pn read
// from the file (a loaded Pn of exactly 0 is a stand-in) or computed in this
// run from known inputs. The zeros that stand in for values the file did not
// hold are not known; typed or stepped values are. Otherwise its place stays
// empty.
TEST(Program, TheDynamicRangeOnlyFromTwoKnownFigures) {
    TempDir dir;
    const std::vector<KeyPress> panel1 = {keys::ch('1'), keys::ch('i'), keys::ch('-'), keys::ch('2'),
                                          keys::ch('0'), keys::Enter, keys::ch('m'), keys::ch('-'),
                                          keys::ch('6'), keys::ch('0'), keys::Enter, keys::Esc};
    const std::vector<KeyPress> panel2 = {keys::ch('2'), keys::ch('b'), keys::ch('1'), keys::Enter, keys::Esc};
    const std::vector<KeyPress> panel2_nf = {keys::ch('2'), keys::ch('b'), keys::ch('1'), keys::Enter,
                                             keys::ch('n'), keys::ch('6'), keys::Enter, keys::Esc};
    // Pi typed, IM and NF stepped from their stand-in zeros: -1 dBc and 1 dB.
    const std::vector<KeyPress> stepped = {keys::ch('1'), keys::ch('i'), keys::ch('-'), keys::ch('2'),
                                           keys::ch('0'), keys::Enter, keys::Down, keys::Esc,
                                           keys::ch('2'), keys::ch('b'), keys::ch('1'), keys::Enter,
                                           keys::Up, keys::Esc};
    const auto both = [](std::vector<KeyPress> a, const std::vector<KeyPress>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::string blank(10, ' ');
    const struct {
        const char* name;
        std::string file;  // empty: none
        std::vector<KeyPress> keys;
        std::string shown;  // at row 21, column 39
    } cases[] = {
        {"no file, panel 1 alone", "", panel1, blank},
        {"no file, panel 2 alone", "", panel2, blank},
        {"no file, panel 1 then panel 2, NF a stand-in", "", both(panel1, panel2), blank},
        {"no file, panel 2 then panel 1, NF a stand-in", "", both(panel2, panel1), blank},
        {"no file, panel 1 then panel 2 with NF", "", both(panel1, panel2_nf), "   98.7 dB"},
        {"no file, panel 2 with NF then panel 1", "", both(panel2_nf, panel1), "   98.7 dB"},
        {"no file, IM and NF stepped", "", stepped, "   82.3 dB"},
        {"a file that ends after IP3i, panel 2 alone", "0,-20,-60,-40,10\r\n", panel2, blank},
        {"a file that ends after IP3i, panel 2 with NF", "0,-20,-60,-40,10\r\n", panel2_nf, "   98.7 dB"},
        {"a file that ends after an IP3i of 0, panel 2 alone", "0,0,0,0,0\r\n", panel2, blank},
        {"a file that ends after an IP3i of 0, panel 2 with NF", "0,0,0,0,0\r\n", panel2_nf, "   92.0 dB"},
        {"a file that ends after NF, panel 2 alone", "0,-20,-60,-40,10,0,0,1,6\r\n",
         {keys::ch('2'), keys::Enter}, "   98.7 dB"},
        {"a file that ends after Pi, IM a stand-in", "0,-20\r\n",
         both({keys::ch('1'), keys::Enter, keys::Esc}, panel2_nf), blank},
        {"a file that ends after IP3i, panel 1 alone", "0,0,0,0,10\r\n", {keys::ch('1'), keys::Enter}, blank},
        {"a full file, panel 1 alone", "20,-30,-60,-40,0,20,-80,2.4,10,2610,-130.5,.0625,15,10,1,10,20\r\n",
         {keys::ch('1'), keys::Enter}, "   87.0 dB"},
        {"a full file with Pn 0, panel 1 alone", "20,-30,-60,-40,0,20,-80,2.4,10,2610,0,.0625,15,10,1,10,20\r\n",
         {keys::ch('1'), keys::Enter}, blank},
        {"a full file of zeros, panel 2 alone", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n",
         {keys::ch('2'), keys::ch('b'), keys::ch('1'), keys::Enter}, "   96.0 dB"},
        {"values from an out-of-range third on start from zeros", "0,0,1E+40,0,10,0,0,0,0,0,-130,0,0,0,0,0,0\r\n",
         {keys::ch('1'), keys::Enter}, blank},
        {"a failed Pn store leaves Pn unknown", "", both({keys::ch('2'), keys::ch('b'), keys::ch('0'), keys::Enter},
                                                         panel1), blank},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("noimd.dat");
        std::filesystem::remove(path);
        if (!c.file.empty()) write_file(path, c.file);
        console::ScriptedBackend backend;
        for (const KeyPress& key : c.keys) backend.key(key);
        backend.key(keys::F7);
        EXPECT_EQ(run_program(backend, path), 0);
        EXPECT_EQ(text_at(backend.shown(), 21, 39, 10), c.shown);
        EXPECT_EQ(text_at(backend.shown(), 21, 14, 17), "-> Dynamic range:");
    }
}

}  // namespace
}  // namespace noimd
