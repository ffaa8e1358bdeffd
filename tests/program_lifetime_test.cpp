// The whole program on a scripted console: start-up from a missing or short
// noimd.dat, saving on F7, and the ways back to the menu level.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/scripted_backend.h"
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

std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

void write_file(const std::string& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

std::string text_at(const TextScreen& screen, int row, int column, std::size_t length) {
    return screen.row_text(row).substr(static_cast<std::size_t>(column - 1), length);
}

std::string shown_state(const TextScreen& screen) {
    bool blank = true;
    for (int row = 1; row <= console::screen_rows; ++row) blank = blank && screen.row_text(row) == std::string(80, ' ');
    if (blank) return screen.palette(0) == console::Rgb6{0, 0, 0} ? "Blanked" : "Cleared";
    const std::string row2 = screen.row_text(2).substr(24, 29), row5 = screen.row_text(5);
    auto dashes_at = [&](std::size_t column, std::size_t count) {
        std::string row(80, ' ');
        row.replace(column - 1, count, std::string(count, '-'));
        return row5 == row;
    };
    if (row2 == " " + std::string(27, '-') + " " && row5 == std::string(80, ' ')) return "Menu";
    if (row2 != std::string(29, ' ')) return "unrecognised";
    if (dashes_at(5, 19)) return "Panel1";
    if (dashes_at(31, 20)) return "Panel2";
    if (dashes_at(56, 20)) return "Panel3";
    return "unrecognised";
}

TEST(Program, FirstRunShowsZerosAndF7WritesSeventeenZeros) {
    TempDir dir;
    console::ScriptedBackend backend;
    backend.key(keys::F7);
    EXPECT_EQ(run_program(backend, dir.file("noimd.dat")), 0);

    const TextScreen& screen = backend.shown();
    EXPECT_EQ(shown_state(screen), "Menu");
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
    EXPECT_EQ(shown_state(screen), "Menu");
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
    EXPECT_EQ(shown_state(screen), "Menu");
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
        EXPECT_EQ(shown_state(backend.shown()), c.state);
        if (std::string(c.state) != "Blanked") {
            EXPECT_EQ(backend.shown().palette(0), (console::Rgb6{0, 0, 40}));
        }
    }
}

}  // namespace
}  // namespace noimd
