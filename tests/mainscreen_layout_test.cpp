// The calculator screen as the user first sees it: every cell, its attribute,
// and the palette, and the input values in their templates.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "calc/panels.h"
#include "console/console.h"
#include "testsupport/scripted_backend.h"
#include "mainscreen/main_screen.h"
#include "mainscreen/navigation.h"

namespace noimd::mainscreen {
namespace {

using console::Rgb6;
using console::TextScreen;

// "~" stands for the light shade, character 176.
constexpr std::array<const char*, 30> startup_text = {
    "~~~~~~~~~~~~~~~~~~~~~~~~ RX Noise & IMD Calculations ~~~~~~~~~~~~~~~~~~~~~~~~~~~",
    "                         ---------------------------                            ",
    "                                                                                ",
    "    1. IMD, two tone          2. Noise floor           3. NF measurement        ",
    "                                                                                ",
    "    1. Pi  =    0.0 dBm       1. B   =   0.000 kHz     1. Poff=   0.00          ",
    "    2. IM  =    0.0 dBc       2. NF  =    0.00 dB      2. Pon =   0.00          ",
    "    3. G   =    0.0 dB        3. T   =     0.0 K       3. ENR =   0.00 dB       ",
    "                                                                                ",
    "    4. Pix =    0.0 dBm                                4. NF2 =   0.00 dB       ",
    "                                                       5. G1  =   0.00 dB       ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "             -> Dynamic range:                                                  ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "________________________________________________________________________________",
    "    < F1 > : info            < F7 > : exit                            QELTA     ",
};

// One hex digit per cell, row for row and column for column under the text table: e is palette
// entry 14, the others are 0, 3 and 7. Blank cells count too. Row 5 has no visible text but
// carries attribute 7 across its full width, which a comparison of text alone would miss.
constexpr std::array<const char*, 30> startup_attributes = {
    "eeeeeeeeeeeeeeeeeeeeeeee33333333333333333333333333333eeeeeeeeeeeeeeeeeeeeeeeeeee",
    "00000000000000000000000077777777777777777777777777777000000000000000000000000000",
    "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
    "00007777777777777777000000000077777777777777000000000007777777777777777700000000",
    "77777777777777777777777777777777777777777777777777777777777777777777777777777777",
    "00007777777777777777777000000077777777777777777777000007777777777777777770000000",
    "00007777777777777777777000000077777777777777777770000007777777777777777770000000",
    "00007777777777777777770000000077777777777777777770000007777777777777777770000000",
    "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
    "00007777777777777777777000000000000000000000000000000007777777777777777770000000",
    "00000000000000000000000000000000000000000000000000000007777777777777777770000000",
    "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
    "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
    "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
    "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
    "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
    "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
    "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
    "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
    "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
    "00000000000007777777777777777700000000000000000000000000000000000000000000000000",
    "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
    "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
    "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
    "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
    "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
    "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
    "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
    "33333333333333333333333333333333333333333333333333333333333333333333333333330000",
};

// Turns a row of the text table into the bytes the screen holds. Each replacement is one character
// for one, so the row keeps its length and its columns still line up with the attribute table.
std::string shown_row(const char* picture) {
    std::string row(picture);
    for (char& c : row) {
        // 176 does not fit a signed char, so the cast is explicit. A real tilde on the screen
        // could not be expressed in the table, because every one is converted here.
        if (c == '~') c = static_cast<char>(176);
    }
    return row;
}

// The screen the user sees when the menu level first waits for a key.
TextScreen startup_screen(SavedValues values) {
    // The console is built on the backend, so the backend is declared first and, as locals are
    // destroyed in reverse order, outlives it.
    console::ScriptedBackend backend;
    console::Console console(backend);
    calc::DerivedResults derived;
    // The values were passed by copy, so nothing the navigation does to them reaches the caller's
    // set.
    calc::PanelContext context{console, values, derived};
    console.screen().open_screen();
    reinit_screen(console.screen(), values);
    // No keys are scripted, so the first wait for input throws InputEnded, and that is how control
    // comes back from the navigation. A plain return or a different exception fails the test.
    // EXPECT is needed here: the ASSERT macros work only in functions returning void, and this one
    // returns a screen.
    EXPECT_THROW(run_navigation(context), console::InputEnded);
    // The picture comes from the backend rather than from console.screen(), and is returned by
    // value because the backend ends with this function.
    return backend.shown();
}

TEST(MainScreenLayout, StartupWithAllValuesZero) {
    const TextScreen screen = startup_screen(SavedValues{});
    // Screen rows count from 1 and the tables from 0, so row 1 is compared with entry 0 and row 30
    // with entry 29. Both tables must have an entry for every screen row, as the index is not
    // checked.
    for (int row = 1; row <= console::screen_rows; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        // Checks the tables themselves before they are used. A row typed one character short would
        // shift all that follows it, so the test stops here instead of reporting a misleading
        // difference.
        ASSERT_EQ(std::string(startup_text[row - 1]).size(), 80u);
        ASSERT_EQ(std::string(startup_attributes[row - 1]).size(), 80u);
        EXPECT_EQ(screen.row_text(row), shown_row(startup_text[row - 1]));
        EXPECT_EQ(screen.row_attributes(row), startup_attributes[row - 1]);
    }
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(screen.palette(0), (Rgb6{0, 0, 40}));
    EXPECT_EQ(screen.palette(14), (Rgb6{50, 50, 0}));
    EXPECT_EQ(screen.palette(3), (Rgb6{0, 50, 40}));
    // Entry 4 appears nowhere in the attribute table, so the cell comparison says nothing about
    // it.
    EXPECT_EQ(screen.palette(4), (Rgb6{50, 50, 35}));
    EXPECT_EQ(screen.palette(7), (Rgb6{42, 42, 42}));
    // Everything drawn later relies on this.
    EXPECT_EQ(screen.color(), 7);
    // The viewport ends just above the line in row 29 and the key hints in row 30.
    EXPECT_EQ(screen.view_top(), 1);
    EXPECT_EQ(screen.view_bottom(), 28);
}

// The twelve values that are displayed all differ, so two inputs drawn in each other's place would
// be noticed.
TEST(MainScreenLayout, EachInputInItsPlaceAndNoResults) {
    SavedValues values;
    values.G = 20.0f;
    values.Pi = -30.0f;
    values.IM = -60.0f;
    values.Pix = -40.0f;
    // The result fields are given nonzero values too, so a screen that drew results only when they
    // are set would still be caught.
    values.IP3i = 1.0f;
    values.IP3o = 21.0f;
    values.IMx = -80.0f;
    values.B = 2.4f;
    values.NF = 10.0f;
    values.T = 2610.0f;
    values.Pn = -130.5f;
    values.Urms = 0.0625f;
    values.ENR = 15.0f;
    values.Pon = 12.25f;
    values.Poff = 1.0f;
    values.NF2 = 7.5f;
    values.G1 = 22.0f;
    const TextScreen screen = startup_screen(values);

    // Row and column count from 1, and the text must start exactly at that column.
    struct Line {
        int row, column;
        std::string text;
    };
    // Trailing spaces are part of the check: Poff and Pon have no unit, and the cells where the
    // other lines show one must be blank.
    const Line lines[] = {
        {6, 5, "1. Pi  =  -30.0 dBm"},   {7, 5, "2. IM  =  -60.0 dBc"},   {8, 5, "3. G   =   20.0 dB"},
        {10, 5, "4. Pix =  -40.0 dBm"},  {6, 31, "1. B   =   2.400 kHz"}, {7, 31, "2. NF  =   10.00 dB"},
        {8, 31, "3. T   =  2610.0 K "},  {6, 56, "1. Poff=   1.00   "},   {7, 56, "2. Pon =  12.25   "},
        {8, 56, "3. ENR =  15.00 dB"},   {10, 56, "4. NF2 =   7.50 dB"},  {11, 56, "5. G1  =  22.00 dB"},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.text);
        // Column 31 becomes index 30, so the line for B compares the 20 characters in columns 31
        // to 50. Cells outside the listed text are not compared here.
        EXPECT_EQ(screen.row_text(line.row).substr(line.column - 1, line.text.size()), line.text);
    }
    // The loaded results (IP3i, IP3o, IMx, Pn, Urms) are not shown.
    const std::string blank(80, ' ');
    for (int row = 12; row <= 20; ++row) EXPECT_EQ(screen.row_text(row), blank) << "row " << row;
    // The label in row 21 ends at column 30, so only the part from column 31 on has to be blank.
    EXPECT_EQ(screen.row_text(21).substr(30), blank.substr(30));
}

// After the information pages the screen is cleared with the viewport at
// rows 1 to 28; the redraw must give the same picture as at start-up, only
// without the marks, which the navigation draws.
TEST(MainScreenLayout, RedrawOnAScreenClearedWithTheNarrowViewport) {
    // A bare screen without console or navigation, so what it shows comes from the two drawing
    // functions alone.
    TextScreen screen;
    screen.open_screen();
    reinit_screen(screen, SavedValues{});
    screen.clear_screen();
    // The values are all zero again because the expected picture is the start-up table.
    redraw_screen(screen, SavedValues{});
    for (int row = 1; row <= console::screen_rows; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        // These two rows hold the marks. Without them both rows have attribute 0 throughout, where
        // the start-up table has 7, so they are checked separately and their text is not compared.
        if (row == 2 || row == 5) {
            EXPECT_EQ(screen.row_attributes(row), std::string(80, '0'));
            continue;
        }
        // The loop goes on to row 30, so the two rows below the viewport must also match after the
        // clear and the redraw.
        EXPECT_EQ(screen.row_text(row), shown_row(startup_text[row - 1]));
        EXPECT_EQ(screen.row_attributes(row), startup_attributes[row - 1]);
    }
}

}  // namespace
}  // namespace noimd::mainscreen
