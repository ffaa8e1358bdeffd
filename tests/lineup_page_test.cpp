// The lineup page through the scripted console: choosing fields, editing
// them on the prompt row, adding, removing and naming stages, the shares and
// their highlight, "n" into panel 2, and the status row.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "calc/panels.h"
#include "testsupport/scripted_backend.h"
#include "failure/run_failure.h"
#include "lineup/lineup_diagram.h"
#include "lineup/lineup_page.h"

namespace noimd::lineup {
namespace {

using console::KeyPress;
using console::PageEnd;
namespace keys = console::keys;

struct PageRun {
    console::ScriptedBackend backend;
    console::Console console{backend};
    SavedValues values;
    calc::DerivedResults derived;
    calc::PanelContext context{console, values, derived};
    LineupState state;
    std::optional<PageEnd> exit;

    // As the main screen leaves the screen: its palette, rows 1 to 28, attribute 7.
    PageRun() {
        console::TextScreen& screen = console.screen();
        screen.open_screen();
        screen.set_palette(0, 40 * 65536);
        screen.set_view_rows(1, 28);
        screen.set_color(7);
    }

    PageRun& keys(const std::vector<KeyPress>& presses) {
        for (const KeyPress& key : presses) backend.key(key);
        return *this;
    }
    PageRun& text(std::string_view characters) {
        backend.text(characters);
        return *this;
    }
    // Runs the page until it is left or the script runs out.
    PageRun& run() {
        try {
            exit = run_lineup_page(context, state);
        } catch (const console::InputEnded&) {
        }
        return *this;
    }
    const console::TextScreen& shown() const { return backend.shown(); }
    std::string row(int r) const { return shown().row_text(r); }
    std::string at(int r, int column, std::size_t length) const {
        return row(r).substr(static_cast<std::size_t>(column - 1), length);
    }
    std::string colours(int r, int column, std::size_t length) const {
        return shown().row_attributes(r).substr(static_cast<std::size_t>(column - 1), length);
    }
};

const std::vector<Stage> three{
    {"LNA", 15.0f, 1.2f, 5.0f}, {"Mixer", -7.0f, 7.0f, 15.0f}, {"IF amp", 20.0f, 4.0f, 25.0f}};

const std::string blank_row(80, ' ');
KeyPress ch(char c) { return keys::ch(c); }

TEST(LineupPage, OpensWithStageOnesGChosenInTheMainScreensPalette) {
    PageRun page;
    page.values.B = 10.0f;
    page.state.stages = three;
    page.state.chosen = 2;
    page.state.field = Field::Name;
    page.run();
    EXPECT_EQ(page.at(1, 22, 38), " RX Lineup: Cascaded Gain, NF and IP3 ");
    EXPECT_EQ(page.colours(1, 1, 3), std::string(3, 'e'));
    EXPECT_EQ(page.colours(1, 22, 1), "3");
    EXPECT_EQ(page.row(29), std::string(80, '_'));
    EXPECT_EQ(page.colours(29, 1, 80), std::string(80, 'e'));
    EXPECT_EQ(page.row(30).substr(0, 78), " F1 info  Enter edit  o OIP3  v view  Ins/Del stage  n NF to 2  Esc  F7 exit  ");
    EXPECT_EQ(page.colours(30, 2, 7), std::string(7, '3'));
    EXPECT_EQ(page.row(4), " # Name             G      NF    IP3  OP1dB      G    NF  IIP3    NF   IP3  P1dB");
    EXPECT_EQ(page.row(6), " 1>LNA          15.00    1.20    5.0          15.0  1.20   5.0  46.5  23.7      ");
    EXPECT_EQ(page.row(7), " 2 Mixer        -7.00    7.00   15.0           8.0  1.60  -1.2  18.5  74.8      ");
    EXPECT_EQ(page.row(8), " 3 IF amp       20.00    4.00   25.0          28.0  2.27  -1.3  35.0   1.5      ");
    // The chosen field: its cell and its heading in attribute 3.
    EXPECT_EQ(page.colours(6, 14, 8), std::string(8, '3'));
    EXPECT_EQ(page.colours(4, 21, 1), "3");
    EXPECT_EQ(page.colours(7, 14, 8), std::string(8, '7'));
    // The totals, with panel 2's templates for Pn and DR.
    EXPECT_EQ(page.at(20, 4, 17), "G    =   28.00 dB");
    EXPECT_EQ(page.at(21, 4, 17), "NF   =    2.27 dB");
    EXPECT_EQ(page.at(22, 4, 16), "T    =   198.6 K");
    EXPECT_EQ(page.at(20, 30, 17), "IIP3 =   -1.3 dBm");
    EXPECT_EQ(page.at(21, 30, 17), "OIP3 =   26.7 dBm");
    EXPECT_EQ(page.at(20, 56, 17), "B   =  10.000 kHz");
    EXPECT_EQ(page.at(21, 56, 16), "Pn  = -131.7 dBm");
    EXPECT_EQ(page.at(22, 56, 15), "DR  =   87.0 dB");
    EXPECT_EQ(page.row(27), blank_row) << "no failure, no status";
}

TEST(LineupPage, TheLargestShareOfEachKindIsHighlighted) {
    PageRun page;
    page.values.B = 10.0f;
    page.state.stages = three;
    page.run();
    // NF shares 46.5, 18.5, 35.0: stage 1; IP3 shares 23.7, 74.8, 1.5: stage 2.
    const std::string plain(6, '7'), lit(6, 'e');
    EXPECT_EQ(page.colours(6, 63, 6), lit);
    EXPECT_EQ(page.colours(7, 63, 6), plain);
    EXPECT_EQ(page.colours(8, 63, 6), plain);
    EXPECT_EQ(page.colours(6, 69, 6), plain);
    EXPECT_EQ(page.colours(7, 69, 6), lit);
    EXPECT_EQ(page.colours(8, 69, 6), plain);
}

TEST(LineupPage, AddEditAndNameAStage) {
    PageRun page;
    page.values.B = 10.0f;
    page.run();
    EXPECT_EQ(page.at(6, 4, 28), "No stages yet: Ins adds one.");
    EXPECT_EQ(page.at(20, 4, 17), "G    =         dB") << "a total without a value keeps its label";

    PageRun add;
    add.values.B = 10.0f;
    add.keys({keys::Ins, keys::Enter}).text("15\r");
    add.keys({keys::Right, keys::Enter}).text("1.2\r");
    add.keys({keys::Right, keys::Enter}).text("\r");  // an empty line: no IIP3
    add.keys({keys::Tab, keys::Tab, keys::Enter}).text("LNA, 1 GHz\r");
    add.keys({ch('R'), keys::Enter}).text("-7\r");  // "R" is Ins's one-byte form
    add.keys({keys::Right, keys::Right, keys::Enter}).text("  \r");
    add.keys({keys::Left, keys::Enter}).text("7\r");
    add.keys({keys::Right, keys::Enter}).text("15\r");
    add.run();
    ASSERT_EQ(add.state.stages.size(), 2u);
    EXPECT_EQ(add.state.stages[0].name, "LNA, 1 GHz");
    EXPECT_EQ(add.state.stages[0].G, 15.0f);
    EXPECT_EQ(add.state.stages[0].NF, 1.2f);
    EXPECT_EQ(add.state.stages[0].IIP3, std::nullopt);
    EXPECT_EQ(add.state.stages[1].G, -7.0f);
    EXPECT_EQ(add.state.stages[1].NF, 7.0f);
    EXPECT_EQ(add.state.stages[1].IIP3, 15.0f);
    EXPECT_EQ(add.row(6), " 1 LNA, 1 GHz   15.00    1.20                 15.0  1.20        71.5            ");
    EXPECT_EQ(add.row(7), " 2>             -7.00    7.00   15.0           8.0  1.60   0.0  28.5 100.0      ");
    // The field stays chosen after its entry; the prompt row is clear again.
    EXPECT_EQ(add.colours(7, 31, 6), std::string(6, '3'));
    EXPECT_EQ(add.row(24), blank_row);
}

TEST(LineupPage, InsertGoesAfterTheChosenStageAndStopsAtTwelve) {
    PageRun page;
    page.state.stages = three;
    page.keys({keys::Down, keys::Ins}).run();
    ASSERT_EQ(page.state.stages.size(), 4u);
    EXPECT_EQ(page.state.stages[1].name, "Mixer");
    EXPECT_EQ(page.state.stages[2].name, "");
    EXPECT_EQ(page.state.stages[2].G, 0.0f);
    EXPECT_EQ(page.state.stages[2].NF, std::nullopt) << "a new stage starts with its NF empty";
    EXPECT_EQ(page.state.chosen, 2u);
    EXPECT_EQ(page.state.field, Field::G);
    EXPECT_EQ(page.at(8, 1, 16), " 3>             ");

    PageRun full;
    full.state.stages.assign(12, Stage{});
    full.keys({keys::Ins}).run();
    EXPECT_EQ(full.state.stages.size(), 12u);
    EXPECT_EQ(full.at(27, 4, 29), "The lineup is full: 12 stages");
}

TEST(LineupPage, DelAsksForASecondDel) {
    struct Case {
        const char* name;
        std::vector<KeyPress> keys;
        std::vector<std::string> left;
        std::size_t chosen;
        const char* status;
    };
    const Case cases[] = {
        {"Del, Del removes the chosen stage; the next one is chosen",
         {keys::Down, keys::Del, keys::Del}, {"LNA", "IF amp"}, 1, ""},
        {"S is Del's one-byte form", {ch('S'), ch('S')}, {"Mixer", "IF amp"}, 0, ""},
        {"any other key keeps the stage", {keys::Del, ch('s')}, {"LNA", "Mixer", "IF amp"}, 0, "stage 1 kept"},
        {"so does a Caps Lock S and a key", {ch('S'), keys::Down}, {"LNA", "Mixer", "IF amp"}, 0, "stage 1 kept"},
        {"removing the last stage chooses the one before",
         {keys::Down, keys::Down, keys::Del, keys::Del}, {"LNA", "Mixer"}, 1, ""},
        {"the question waits on the status row", {keys::Down, keys::Del}, {"LNA", "Mixer", "IF amp"}, 1,
         "Del again removes stage 2; any other key keeps it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageRun page;
        page.values.B = 10.0f;
        page.state.stages = three;
        page.keys(c.keys).run();
        std::vector<std::string> names;
        for (const Stage& stage : page.state.stages) names.push_back(stage.name);
        EXPECT_EQ(names, c.left);
        EXPECT_EQ(page.state.chosen, c.chosen);
        EXPECT_EQ(page.row(27).substr(3, std::string(c.status).size() + 1), std::string(c.status) + " ");
    }
    PageRun all;
    all.state.stages = {three[0]};
    all.keys({keys::Del, keys::Del}).run();
    EXPECT_TRUE(all.state.stages.empty());
    EXPECT_EQ(all.at(6, 4, 28), "No stages yet: Ins adds one.");
}

TEST(LineupPage, ChoosingFields) {
    PageRun page;
    page.state.stages = three;
    // Up stops at stage 1, Down at stage 3; Tab and Right go round the four
    // fields, Left goes back; H, P, K and M are the arrows' one-byte forms.
    page.keys({keys::Up, keys::Down, keys::Down, keys::Down, ch('H'), keys::Tab, keys::Tab, keys::Tab,
               ch('M'), ch('K'), keys::Left})
        .run();
    EXPECT_EQ(page.state.chosen, 2u) << "Down goes on to the settings row";
    EXPECT_EQ(page.state.field, Field::IIP3);
    EXPECT_EQ(page.at(8, 3, 1), ">");
}

TEST(LineupPage, NameEntryTakesTenPlainCharacters) {
    PageRun page;
    page.state.stages = three;
    page.keys({keys::Left, keys::Enter}).text("ABCDEFGHIJKL\r");
    page.keys({keys::Enter}).text("\x82\r");
    page.run();
    EXPECT_EQ(page.state.stages[0].name, "ABCDEFGHIJ");
    EXPECT_EQ(page.backend.bells(), 2);
    EXPECT_EQ(page.at(27, 4, 58), "A name holds plain ASCII characters only; the name is kept");
    EXPECT_EQ(page.at(6, 4, 10), "ABCDEFGHIJ");
}

TEST(LineupPage, ARejectedEntryLeavesNoResidue) {
    PageRun page;
    page.values.B = 10.0f;
    page.state.stages = three;
    page.keys({keys::Enter}).text("abc\r1e39\r12\r").run();
    EXPECT_EQ(page.state.stages[0].G, 12.0f);
    for (int row = 24; row <= 28; ++row) EXPECT_EQ(page.row(row), blank_row) << "row " << row;
    EXPECT_EQ(page.at(6, 14, 8), "   12.00");
    EXPECT_EQ(page.at(3, 18, 12), "Stage inputs") << "the table did not scroll";
}

TEST(LineupPage, AnEntryCutShortByTheEndOfInputGivesThePageRowsBack) {
    PageRun page;
    page.state.stages = three;
    page.keys({keys::Enter}).text("12");
    EXPECT_THROW(run_lineup_page(page.context, page.state), RunFailure);
    EXPECT_EQ(page.console.screen().view_top(), 1);
    EXPECT_EQ(page.console.screen().view_bottom(), 28);
    EXPECT_EQ(page.state.stages[0].G, 15.0f);
}

TEST(LineupPage, WideValuesStayInTheirCells) {
    PageRun page;
    page.state.stages = {{"", -999.99f, 12345.6f, -99.9f}};
    page.run();
    EXPECT_EQ(page.at(6, 14, 8), "%-999.99");
    EXPECT_EQ(page.at(6, 22, 8), "%*******");
    EXPECT_EQ(page.at(6, 30, 7), "  -99.9");
}

TEST(LineupPage, NCopiesTheChainsNfIntoPanelTwo) {
    PageRun page;
    page.values.B = 10.0f;
    page.state.stages = three;
    page.derived.stand_ins.set();  // as after -n: every value a stand-in zero
    page.keys({ch('n')}).run();
    const Figures figures = lineup_figures(three, 10.0f);
    EXPECT_EQ(page.values.NF, *figures.NF);
    EXPECT_EQ(page.values.T, *figures.T);
    // The carried NF counts as typed, for the dynamic range of panel 2's Pn.
    EXPECT_FALSE(page.derived.stand_in(&SavedValues::NF));
    EXPECT_FALSE(page.derived.stand_in(&SavedValues::T));
    EXPECT_TRUE(page.derived.stand_in(&SavedValues::B));
    EXPECT_EQ(page.at(27, 4, 41), "Panel 2 now has NF 2.27 dB and T 198.6 K ");

    struct Case {
        const char* name;
        std::vector<Stage> stages;
        const char* status;
    };
    const Case cases[] = {
        {"an empty lineup", {}, "No chain NF to copy: the lineup is empty"},
        {"a chain NF that failed", {{"", 0.0f, -10.0f, 0.0f}, {"", -10.0f, -30.0f, 0.0f}},
         "No chain NF to copy; panel 2 is unchanged"},
        {"a T beyond the single range", {{"", 0.0f, 400.0f, 0.0f}},
         "NF not copied, panel 2 is unchanged: the noise temperature for this NF is out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageRun failed;
        failed.values.B = 10.0f;
        failed.values.NF = 3.0f;
        failed.values.T = 288.6f;
        failed.state.stages = c.stages;
        failed.derived.stand_ins.set();
        failed.keys({ch('n')}).run();
        EXPECT_EQ(failed.values.NF, 3.0f);
        EXPECT_EQ(failed.values.T, 288.6f);
        EXPECT_TRUE(failed.derived.stand_in(&SavedValues::NF));
        EXPECT_TRUE(failed.derived.stand_in(&SavedValues::T));
        const std::string status = std::string(c.status).substr(0, 76);
        EXPECT_EQ(failed.row(27).substr(3, status.size()), status);
    }
}

TEST(LineupPage, TheStatusRowSaysWhyATotalIsEmpty) {
    PageRun page;
    page.values.B = 10.0f;
    page.state.stages = {{"", 3e38f, 3.0f, 0.0f}, {"", 3e38f, 3.0f, 0.0f}};
    page.run();
    EXPECT_EQ(page.at(27, 4, 57), "G at stage 2 cannot be computed: a result is out of range");
    EXPECT_EQ(page.colours(27, 4, 1), "4");
    EXPECT_EQ(page.at(7, 37, 9), std::string(9, ' '));
    EXPECT_EQ(page.at(20, 4, 17), "G    =         dB");

    // The notice of a damaged file comes first, until the lineup changes.
    PageRun noticed;
    noticed.values.B = 10.0f;
    noticed.state.stages = three;
    noticed.state.file_notice = "noimd.lineup: skipped line 2 (not a stage)";
    noticed.keys({keys::Down}).run();
    EXPECT_EQ(noticed.at(27, 4, 42), "noimd.lineup: skipped line 2 (not a stage)");
    noticed.keys({keys::Ins}).run();
    EXPECT_EQ(noticed.row(27), blank_row);
}

// The page as a report draws it after loading: no chosen field, the file's
// notice (or else the first failure) on the status row.
TEST(LineupPage, ThePageAsLoaded) {
    console::TextScreen screen;
    screen.open_screen();
    LineupState state;
    state.stages = three;
    state.file_notice = "noimd.lineup: skipped line 4 (not a stage)";
    draw_loaded_lineup(screen, state, 10.0f);
    EXPECT_EQ(screen.row_text(6), " 1 LNA          15.00    1.20    5.0          15.0  1.20   5.0  46.5  23.7      ");
    EXPECT_EQ(screen.row_attributes(6).find('3'), std::string::npos) << "no chosen field";
    EXPECT_EQ(screen.row_attributes(4).find('3'), std::string::npos) << "no chosen heading";
    EXPECT_EQ(screen.row_text(27).substr(3, 42), state.file_notice);
    EXPECT_EQ(screen.row_text(22).substr(55, 15), "DR  =   87.0 dB");
    EXPECT_EQ(screen.view_bottom(), 28);

    state.file_notice.clear();
    draw_loaded_lineup(screen, state, 0.0f);
    EXPECT_EQ(screen.row_text(27).substr(3, 47), "Pn and DR need a bandwidth B above 0 in panel 2");
}

// F1 here shows the lineup's own help, not the main screen's pages.
TEST(LineupPage, F1ShowsTheLineupHelp) {
    PageRun page;
    page.state.stages = three;
    page.keys({keys::F1}).run();
    EXPECT_FALSE(page.exit);
    EXPECT_NE(page.row(2).find("The receiver lineup"), std::string::npos) << page.row(2);
}

TEST(LineupPage, WaysOut) {
    struct Case {
        const char* name;
        std::vector<KeyPress> keys;
        std::optional<PageEnd> exit;
    };
    const Case cases[] = {
        {"Esc", {keys::Esc}, PageEnd::Back},
        {"space", {keys::Space}, PageEnd::Back},
        {"F7", {keys::F7}, PageEnd::Exit},
        {"A", {ch('A')}, PageEnd::Exit},
        {"F2 and < stay", {keys::sc(60), ch('<')}, std::nullopt},
        {"F1, then Esc leaves the pages only", {keys::F1, keys::Esc}, std::nullopt},
        {"F1, then F7 leaves the lineup's help only", {keys::F1, keys::F7}, std::nullopt},
        {"; and Ctrl+U come back to the page", {ch(';'), keys::Esc, keys::CtrlU, ch('x')}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageRun page;
        page.state.stages = three;
        page.keys(c.keys).run();
        EXPECT_EQ(page.exit, c.exit);
        if (c.exit == PageEnd::Back) {
            for (int row = 1; row <= 30; ++row) EXPECT_EQ(page.console.screen().row_text(row), blank_row);
            EXPECT_EQ(page.console.screen().view_bottom(), 28);
        }
        if (!c.exit) {
            EXPECT_EQ(page.at(1, 22, 10), " RX Lineup");
            EXPECT_EQ(page.shown().palette(0).blue, 40);
            EXPECT_EQ(page.state.stages.size(), 3u);
        }
    }
}

// The receiver of the figures' tests: LNA, a passive filter, a mixer and an
// IF amplifier entered by its OIP3, with Pin -30 dBm and SNR 10 dB.
const std::vector<Stage> receiver{{"LNA", 15.0f, 1.5f, 5.0f, std::nullopt, 18.0f},
                                  {"Filter", -2.0f, std::nullopt, std::nullopt},
                                  {"Mixer", -7.0f, 7.0f, 10.0f, std::nullopt, 3.0f},
                                  {"IF", 20.0f, 3.0f, std::nullopt, 35.0f, 20.0f}};

ChainSettings receiver_settings() {
    ChainSettings settings;
    settings.Pin = -30.0f;
    settings.SNR = 10.0f;
    return settings;
}

TEST(LineupPage, MarksSettingsAndTheNewTotals) {
    PageRun page;
    page.values.B = 10.0f;
    page.state.stages = receiver;
    page.state.settings = receiver_settings();
    page.run();
    // The filter's NF is derived from its loss ("p"); the IF amplifier's IP3
    // is its OIP3 as entered ("o").
    EXPECT_EQ(page.at(7, 1, 44), " 2 Filter       -2.00    2.00p              ");
    EXPECT_EQ(page.at(9, 1, 44), " 4 IF           20.00    3.00   35.0o  20.0 ");
    EXPECT_EQ(page.at(6, 1, 44), " 1>LNA          15.00    1.50    5.0   18.0 ");
    EXPECT_EQ(page.row(18), "   Settings  Pin =  -30.0 dBm  SNR =   10.0 dB Tphys =  290.0 K Tsrc =  290.0 K ");
    EXPECT_EQ(page.at(20, 4, 17), "G    =   26.00 dB");
    EXPECT_EQ(page.at(21, 4, 17), "NF   =    2.75 dB");
    EXPECT_EQ(page.at(22, 4, 16), "T    =   255.8 K");
    EXPECT_EQ(page.at(20, 30, 17), "IIP3 =   -3.9 dBm");
    EXPECT_EQ(page.at(21, 30, 17), "OIP3 =   22.1 dBm");
    EXPECT_EQ(page.at(22, 30, 17), "IP1dB=   -7.1 dBm");
    EXPECT_EQ(page.at(23, 30, 17), "OP1dB=   17.9 dBm");
    EXPECT_EQ(page.at(21, 56, 16), "Pn  = -131.3 dBm");
    EXPECT_EQ(page.at(23, 56, 16), "Sens= -121.3 dBm");
    // The largest share of 1/IP1dB (the IF amplifier's, 61.5 %) is lit.
    EXPECT_EQ(page.at(9, 75, 6), "  61.5");
    EXPECT_EQ(page.colours(9, 75, 6), std::string(6, 'e'));
    EXPECT_EQ(page.colours(8, 75, 6), std::string(6, '7'));
    EXPECT_EQ(page.row(27), blank_row);

    // Without settings the row shows the defaults in use and no Pin.
    PageRun bare;
    bare.state.stages = receiver;
    bare.run();
    EXPECT_EQ(bare.at(18, 1, 79), "   Settings  Pin =        dBm  SNR =    0.0 dB Tphys =  290.0 K Tsrc =  290.0 K");
}

TEST(LineupPage, TheLevelsViewLightsTheSmallestHeadroom) {
    PageRun page;
    page.values.B = 10.0f;
    page.state.stages = receiver;
    page.state.settings = receiver_settings();
    page.keys({ch('v')}).run();
    EXPECT_EQ(page.state.view, View::Levels);
    EXPECT_EQ(page.at(4, 45, 36), "   Pout  Noise    IM3   SNR Headroom");
    EXPECT_EQ(page.at(5, 45, 36), "    dBm    dBm    dBm    dB       dB");
    EXPECT_EQ(page.at(6, 45, 36), "  -15.0 -117.5  -85.0 102.5     33.0");
    EXPECT_EQ(page.at(7, 45, 36), "  -17.0 -119.4  -87.0 102.4         ");
    EXPECT_EQ(page.at(8, 45, 36), "  -24.0 -125.9  -76.7 101.9     27.0");
    EXPECT_EQ(page.at(9, 45, 36), "   -4.0 -105.3  -56.3 101.3     24.0");
    // Below the stages, where the totals have no room: the noise density.
    EXPECT_EQ(page.at(19, 45, 19), "N0  = -171.3 dBm/Hz");
    EXPECT_EQ(page.colours(9, 72, 9), std::string(9, 'e')) << "the smallest headroom";
    EXPECT_EQ(page.colours(6, 77, 4), "7777");
    EXPECT_EQ(page.colours(8, 77, 4), "7777");
    EXPECT_EQ(page.row(27), blank_row) << "no stage past its OP1dB";

    // Without Pin only the noise is there, and the heading says what Pin gives.
    PageRun quiet;
    quiet.values.B = 10.0f;
    quiet.state.stages = receiver;
    quiet.keys({ch('v')}).run();
    EXPECT_EQ(quiet.at(3, 46, 35), "Levels: Pin gives all but the noise");
    EXPECT_EQ(quiet.at(6, 45, 36), std::string(8, ' ') + "-117.5" + std::string(22, ' '));

    // "v" goes on to the diagram, the second order, and then back to the cascade.
    PageRun again;
    again.state.stages = receiver;
    again.keys({ch('v'), ch('v'), ch('v'), ch('v')}).run();
    EXPECT_EQ(again.state.view, View::Cascade);
    EXPECT_EQ(again.at(4, 75, 6), "  P1dB");
}

TEST(LineupPage, AStagePastItsOp1dbIsNamedOnTheStatusRow) {
    PageRun page;
    page.values.B = 10.0f;
    page.state.stages = {{"LNA", 15.0f, 1.2f, 5.0f, std::nullopt, 5.0f},
                         {"Pad", -6.0f, std::nullopt, std::nullopt},
                         {"Amp", 20.0f, 4.0f, std::nullopt, 30.0f, 18.0f}};
    page.state.settings.Pin = -5.0f;
    page.keys({ch('v')}).run();
    // Headrooms -5 and -6 dB: both in the prompts' attribute, the first named;
    // from the LNA on every level is extrapolated ("~"), the noise not.
    EXPECT_EQ(page.at(6, 72, 9), "    ~-5.0");
    EXPECT_EQ(page.at(8, 72, 9), "    ~-6.0");
    EXPECT_EQ(page.at(6, 45, 36), "  ~10.0 -117.8 ~-10.0 127.8    ~-5.0");
    EXPECT_EQ(page.colours(6, 76, 4), "4444");
    EXPECT_EQ(page.colours(8, 76, 4), "4444");
    EXPECT_EQ(page.at(27, 1, 60), "   Stage 1 (LNA) is driven 5.0 dB past its OP1dB (1 more)   ");
    EXPECT_EQ(page.colours(27, 4, 5), "44444");

    // A key's own answer comes first.
    PageRun answered = PageRun();
    answered.state.stages = page.state.stages;
    answered.state.settings = page.state.settings;
    answered.keys({ch('o')}).run();
    EXPECT_EQ(answered.at(27, 4, 54), "o enters an OIP3 or OIP2 on a stage's IP3 or IP2 field");
}

TEST(LineupPage, EnteringOip3Op1dbAndAPassiveNf) {
    PageRun page;
    page.values.B = 10.0f;
    page.state.stages = {{"Amp", 20.0f, 3.0f, 10.0f}, {"Pad", -3.0f, 3.0f, std::nullopt}};
    // The IP3 field: "o" enters an OIP3 and drops the IIP3; OP1dB after it.
    page.keys({keys::Right, keys::Right, ch('o')}).text("35\r");
    page.keys({keys::Right, keys::Enter}).text("20\r");
    // The pad's NF left empty: derived from its loss.
    page.keys({keys::Down, keys::Left, keys::Left, keys::Enter}).text("\r");
    page.run();
    EXPECT_EQ(page.state.stages[0].OIP3, 35.0f);
    EXPECT_EQ(page.state.stages[0].IIP3, std::nullopt);
    EXPECT_EQ(page.state.stages[0].OP1dB, 20.0f);
    EXPECT_EQ(page.state.stages[1].NF, std::nullopt);
    EXPECT_EQ(page.at(6, 31, 13), "  35.0o  20.0");
    EXPECT_EQ(page.at(7, 22, 9), "    3.00p");
    // The stage's IIP3 follows a new G; its OIP3 stays as entered.
    PageRun regain;
    regain.state.stages = page.state.stages;
    regain.keys({keys::Enter}).text("10\r").run();
    EXPECT_EQ(regain.state.stages[0].OIP3, 35.0f);
    EXPECT_EQ(regain.at(6, 57, 6), "  25.0") << "running IIP3 = OIP3 - G";
    // Enter on the IP3 field gives an IIP3 again, and the OIP3 goes.
    PageRun back;
    back.state.stages = page.state.stages;
    back.keys({keys::Right, keys::Right, keys::Enter}).text("12\r").run();
    EXPECT_EQ(back.state.stages[0].IIP3, 12.0f);
    EXPECT_EQ(back.state.stages[0].OIP3, std::nullopt);
    EXPECT_EQ(back.at(6, 37, 1), " ");
}

// The second-order view: the IP2 field in its first column, Enter for an
// IIP2 and "o" for an OIP2 (marked "o"), the running IIP2, its share and IM2
// at each output, the chain's IIP2, OIP2 and DR2 on the row above the totals. Only this view reaches the IP2 field; leaving it goes back to OP1dB.
TEST(LineupPage, TheSecondOrderViewAndItsIp2Field) {
    PageRun page;
    page.values.B = 10.0f;
    page.state.stages = {{"LNA", 15.0f, 1.0f, 5.0f, std::nullopt, 18.0f},
                         {"mixer", -9.0f, 7.0f, 10.0f, std::nullopt, 3.0f}};
    page.state.settings.Pin = -50.0f;
    // In the cascade view Right goes round past OP1dB to the name.
    page.keys({keys::Right, keys::Right, keys::Right, keys::Right});
    // The second order: Right to the IP2 field, Enter an IIP2; on the mixer "o" an OIP2.
    page.keys({ch('v'), ch('v'), ch('v'), keys::Left, keys::Enter}).text("40\r");
    page.keys({keys::Down, ch('o')}).text("48\r");
    page.run();
    EXPECT_EQ(page.state.view, View::SecondOrder);
    EXPECT_EQ(page.state.field, Field::IIP2);
    EXPECT_EQ(page.state.stages[0].IIP2, 40.0f);
    EXPECT_EQ(page.state.stages[1].OIP2, 48.0f);
    EXPECT_EQ(page.state.stages[1].IIP2, std::nullopt);
    EXPECT_EQ(page.at(4, 45, 29), "   IP2    IIP2   IP2      IM2");
    // LNA: IIP2 40; mixer: IIP2 = 48 + 9 = 57 behind 15 dB, coherent:
    // 1/sqrt(IIP2') = 10^-2 + 10^-2.1, IIP2 = 34.9 dBm; IM2 = 2 Pout - OIP2:
    // 2 (-35) - 55 and 2 (-44) - 40.9.
    EXPECT_EQ(page.at(6, 45, 29), "  40.0    40.0  55.7   -125.0");
    EXPECT_EQ(page.at(7, 45, 29), "  48.0o   34.9  44.3   -128.9");
    EXPECT_EQ(page.colours(7, 45, 6), std::string(6, '3')) << "the IP2 field chosen";
    // On the row of the totals' caption, which have no room for them.
    EXPECT_EQ(page.at(19, 28, 52), "IIP2 =   34.9 dBm OIP2 =   40.9 dBm DR2  =   83.8 dB")
        << "DR2 = (34.9 + 132.6) / 2";

    // "v" from the IP2 field: the cascade, OP1dB chosen, no IP2 column.
    PageRun back;
    back.values.B = 10.0f;
    back.state = page.state;
    back.state.view = View::Cascade;
    back.keys({ch('v'), ch('v'), ch('v'), keys::Left, keys::Left, ch('v')}).run();
    EXPECT_EQ(back.state.view, View::Cascade);
    EXPECT_EQ(back.state.field, Field::OP1dB);
    EXPECT_EQ(back.at(19, 28, 52), std::string(52, ' ')) << "the chain's IIP2, OIP2 and DR2 only in their view";
}

// The IM sum, chosen after the settings (the last, to the left of Pin) and
// shown below them: Enter turns it, and the chain's IIP3 follows (two stages
// of OIP3 30 and 40 dBm, G 10 and 20 dB).
TEST(LineupPage, TheImSumOnTheSettingsRow) {
    PageRun page;
    page.values.B = 10.0f;
    page.state.stages = {{"", 10.0f, 1.0f, std::nullopt, 30.0f}, {"", 20.0f, 1.0f, std::nullopt, 40.0f}};
    page.keys({keys::Down, keys::Down, keys::Left, keys::Enter}).run();
    EXPECT_EQ(page.state.settings.IMsum, calc::ImSum::power);
    EXPECT_EQ(page.at(19, 1, 20), "   Chain   IM power ");
    EXPECT_EQ(page.colours(19, 12, 8), std::string(8, '3'));
    EXPECT_EQ(page.at(20, 30, 17), "IIP3 =   10.0 dBm") << "9.979 as a power sum";
    EXPECT_EQ(page.at(27, 4, 62), "IM sum: power, the stages' products add as uncorrelated powers");
    EXPECT_TRUE(page.state.needs_saving());

    PageRun again;
    again.state = page.state;
    again.keys({keys::Down, keys::Down, keys::Enter}).run();  // the IM sum stays chosen
    EXPECT_EQ(again.state.settings.IMsum, calc::ImSum::coherent);
    EXPECT_EQ(again.at(20, 30, 17), "IIP3 =    9.6 dBm") << "9.586 coherent";
}

TEST(LineupPage, TheSettingsRowBelowTheStages) {
    // In an empty lineup the settings row is the one chosen.
    PageRun page;
    page.values.B = 10.0f;
    page.keys({keys::Enter}).text("-30\r");
    page.keys({keys::Right, keys::Enter}).text("10\r");
    page.keys({keys::Right, keys::Enter}).text("-5\r");  // refused: Tphys above 0 only
    page.run();
    EXPECT_EQ(page.state.settings.Pin, -30.0f);
    EXPECT_EQ(page.state.settings.SNR, 10.0f);
    EXPECT_EQ(page.state.settings.Tphys, std::nullopt);
    EXPECT_EQ(page.at(27, 4, 38), "Tphys must be above 0 K; Tphys is kept");
    EXPECT_EQ(page.at(18, 1, 3), "  >");
    EXPECT_EQ(page.colours(18, 55, 7), std::string(7, '3')) << "Tphys chosen";
    EXPECT_EQ(page.colours(18, 48, 7), std::string(7, '3')) << "its label too";
    EXPECT_EQ(page.colours(18, 14, 5), std::string(5, '7')) << "Pin's label not";

    // An empty setting chosen: its label shows the choice.
    PageRun empty;
    empty.run();
    EXPECT_EQ(empty.at(18, 14, 12), "Pin =       ");
    EXPECT_EQ(empty.colours(18, 14, 5), std::string(5, '3'));
    EXPECT_EQ(empty.colours(18, 32, 5), std::string(5, '7'));

    // Down from the last stage reaches it; Ins there adds a stage at the end;
    // Tphys changes a passive stage's NF; an empty line takes a setting away.
    PageRun chain;
    chain.state.stages = {{"LNA", 15.0f, 1.2f, 5.0f}, {"Pad", -3.0103f, std::nullopt, std::nullopt}};
    chain.keys({keys::Down, keys::Down, keys::Down, keys::Left, keys::Left, keys::Left, keys::Enter}).text("150\r");
    chain.keys({keys::Left, keys::Left, keys::Enter}).text("-20\r");
    chain.keys({keys::Enter}).text("\r");
    chain.run();
    EXPECT_EQ(chain.state.chosen, 2u);
    EXPECT_EQ(chain.state.settings.Tphys, 150.0f);
    EXPECT_EQ(chain.state.settings.Pin, std::nullopt);
    EXPECT_EQ(chain.at(7, 22, 9), "    1.81p");
    EXPECT_EQ(chain.at(6, 3, 1), " ");

    PageRun add;
    add.state.stages = chain.state.stages;
    add.keys({keys::Down, keys::Down, keys::Ins}).run();
    ASSERT_EQ(add.state.stages.size(), 3u);
    EXPECT_EQ(add.state.chosen, 2u);
    EXPECT_EQ(add.at(8, 1, 3), " 3>");
}

// "f" makes the last stage an ADC: its full scale in the G field's place, its
// NF worked out, its noise after IP3; the SNR, dBFS and the headroom to
// clipping in the levels view, Tsys and N0 with the totals and below the
// stages; Ins never puts a stage after it.
TEST(LineupPage, TheLastStageAnAdcWithItsInputsOnItsRow) {
    PageRun page;
    page.values.B = 10.0f;
    page.state.stages = receiver;
    page.state.settings = receiver_settings();
    page.state.settings.Pin = -50.0f;
    page.keys({keys::Down, keys::Down, keys::Down, keys::Ins, ch('f'), keys::Enter}).text("4\r");
    page.keys({keys::Right, keys::Right, keys::Right, keys::Enter}).text("-153\r");
    page.keys({ch('v')});
    page.run();
    ASSERT_EQ(page.state.stages.size(), 5u);
    ASSERT_TRUE(page.state.stages[4].adc);
    EXPECT_EQ(page.state.stages[4].adc->FS, 4.0f);
    EXPECT_EQ(page.state.stages[4].adc->NSD, -153.0f);
    EXPECT_EQ(page.at(10, 1, 44), " 5>              4.0F   25.00a       -153.0 ");
    EXPECT_EQ(page.at(4, 45, 36), "   Pout  Noise    IM3   SNR Headroom");
    EXPECT_EQ(page.at(9, 66, 6), "  81.3") << "the SNR at the IF output";
    EXPECT_EQ(page.at(10, 45, 36), "  -24.0 -103.7 -116.3  79.7     22.0") << "the headroom to clipping";
    EXPECT_EQ(page.at(19, 45, 36), "N0  = -169.7 dBm/Hz ADC = -28.0 dBFS");
    EXPECT_EQ(page.at(23, 4, 17), "Tsys =   775.4 K ");
    EXPECT_EQ(page.at(21, 4, 17), "NF   =    4.27 dB");

    // The level diagram marks the ADC's full scale as another stage's OP1dB.
    PageRun diagram;
    diagram.state.stages = page.state.stages;
    diagram.state.settings = page.state.settings;
    diagram.keys({ch('v'), ch('v')}).run();
    EXPECT_EQ(diagram.at(4, 46, 33), " Pout  \xB3 OP1dB/FS  3 IM3  \xF7 noise");
    const std::string adc_row = diagram.at(10, 45, 36);
    EXPECT_NE(adc_row.find('\xB3'), std::string::npos) << "the full scale's bar on the ADC's row";

    // By its SNR and rate: the NSD worked out, marked s.
    PageRun snr;
    snr.state.stages = page.state.stages;
    snr.keys({keys::Down, keys::Down, keys::Down, keys::Down, keys::Right, keys::Right, keys::Right, keys::Enter})
        .text("\r70\r250\r");
    snr.run();
    EXPECT_EQ(snr.state.stages[4].adc->NSD, std::nullopt);
    EXPECT_EQ(snr.state.stages[4].adc->ADCSNR, 70.0f);
    EXPECT_EQ(snr.state.stages[4].adc->rate, 250.0f);
    EXPECT_EQ(snr.at(10, 38, 7), "-151.0s");

    // Ins on the ADC adds a stage before it; "f" elsewhere says where it goes;
    // "f" on the ADC makes it a stage of G 0 dB again.
    PageRun more;
    more.state.stages = page.state.stages;
    more.keys({keys::Down, keys::Down, keys::Down, keys::Down, keys::Ins, ch('f')}).run();
    ASSERT_EQ(more.state.stages.size(), 6u);
    EXPECT_TRUE(more.state.stages[5].adc);
    EXPECT_EQ(more.state.chosen, 4u);
    EXPECT_EQ(more.at(27, 4, 65), "f makes the last stage an ADC: an ADC is only ever the last stage");
    PageRun back;
    back.state.stages = page.state.stages;
    back.keys({keys::Down, keys::Down, keys::Down, keys::Down, ch('f')}).run();
    EXPECT_FALSE(back.state.stages[4].adc);
    EXPECT_EQ(back.at(10, 14, 17), "    0.00    0.00p");
}

// "t" takes panel 1's or panel 3's figures into the chosen stage, only those
// that are known, and says what it took.
TEST(LineupPage, TTakesTheMainScreensKnownFigures) {
    PageRun page;
    page.state.stages = {{"LNA", 15.0f, 1.2f, std::nullopt, 25.0f}, {"Mixer", -7.0f, 7.0f, 15.0f}};
    page.values.G = 12.0f;
    page.values.IP3i = 3.5f;
    page.derived.IP3i_known = true;
    page.values.G1 = 20.0f;
    page.derived.NF1 = 2.5f;  // not worked out in this run: not known
    page.keys({ch('t'), ch('1'), keys::Down, ch('t'), ch('3')}).run();
    EXPECT_EQ(page.state.stages[0].G, 12.0f);
    EXPECT_EQ(page.state.stages[0].IIP3, 3.5f);
    EXPECT_EQ(page.state.stages[0].OIP3, std::nullopt) << "the IIP3 taken replaces the OIP3";
    EXPECT_EQ(page.state.stages[1].G, 20.0f);
    EXPECT_EQ(page.state.stages[1].NF, 7.0f);
    EXPECT_EQ(page.at(27, 4, 51), "Stage 2 took G 20.00 dB from panel 3; NF1 not known");

    PageRun known;
    known.state.stages = page.state.stages;
    known.derived.NF1 = 2.5f;
    known.derived.NF1_known = true;
    known.derived.stand_ins.set(static_cast<std::size_t>(SavedValues::index_of(&SavedValues::G1)));
    known.keys({ch('t'), ch('3')}).run();
    EXPECT_EQ(known.state.stages[0].NF, 2.5f);
    EXPECT_EQ(known.state.stages[0].G, 12.0f) << "G1 a stand-in zero: the G stays";
    EXPECT_EQ(known.at(27, 4, 50), "Stage 1 took NF 2.50 dB from panel 3; G1 not known");
}

// A 255-digit entry scrolls on the rows below the prompt alone: the settings,
// the totals and the status row stay, and the status row's old line goes.
TEST(LineupPage, ALongEntryStaysOffTheStatusRow) {
    PageRun page;
    page.values.B = 10.0f;
    page.state.stages = three;
    page.keys({ch('o'), keys::Enter}).text(std::string(255, '9') + "\r" + std::string(255, '9'));
    EXPECT_THROW(run_lineup_page(page.context, page.state), RunFailure);
    EXPECT_EQ(page.row(27), blank_row) << "the answer to \"o\" is gone, and nothing scrolled onto the row";
    EXPECT_EQ(page.row(28), blank_row);
    EXPECT_EQ(page.at(18, 4, 8), "Settings");
    EXPECT_EQ(page.at(20, 4, 17), "G    =   28.00 dB");
    EXPECT_EQ(page.at(23, 56, 16), "Sens= -131.7 dBm");
    EXPECT_EQ(page.at(6, 1, 29), " 1>LNA          15.00    1.20");
    EXPECT_EQ(page.row(26).substr(0, 30), std::string(30, '9')) << "the echo is on the entry rows";
    EXPECT_EQ(page.console.screen().view_bottom(), 28) << "the page's rows come back";
}

// The level diagram: -130 to 20 dBm over columns 45 to 80 (4.29 dB a column)
// for the receiver; a cell at level L is column 45 + round((L + 130) / 150 * 35).
// The second-order product as a mark of its own, named in the legend only
// where a stage has it: the receiver of LNA (IIP2 40), filter, mixer (IIP2
// 55) and IF amplifier at Pin -50 dBm, plotted from -150 to 20 dBm, a cell at
// level L in column 45 + round((L + 150) / 170 * 35).
TEST(LineupPage, TheLevelDiagramMarksTheSecondOrder) {
    PageRun page;
    page.values.B = 10.0f;
    page.state.stages = {{"LNA", 15.0f, 1.0f, 5.0f, std::nullopt, 18.0f, 40.0f},
                         {"filter", -2.0f, std::nullopt, std::nullopt},
                         {"mixer", -7.0f, 7.0f, 10.0f, std::nullopt, 3.0f, 55.0f},
                         {"IF", 20.0f, 3.0f, std::nullopt, 35.0f, 20.0f}};
    page.state.settings.Pin = -50.0f;
    page.state.view = View::Diagram;
    page.run();
    const char square = static_cast<char>(signal_mark), bar = static_cast<char>(op1db_mark),
               wave = static_cast<char>(noise_mark), dot = static_cast<char>(grid_mark);
    EXPECT_EQ(page.at(4, 45, 34), std::string(1, square) + " Pout " + bar + " OP1dB 3 IM3 2 IM2 " + wave + " noise");
    EXPECT_EQ(page.at(5, 45, 36), "-150" + std::string(26, ' ') + "20 dBm");
    // LNA: IM3 -145 at 46, IM2 -125 at 50, noise -118 at 52, Pout -35 at 69, OP1dB 18 at 80.
    std::string lna(36, dot);
    lna[46 - 45] = '3';
    lna[50 - 45] = '2';
    lna[52 - 45] = wave;
    lna[69 - 45] = square;
    lna[80 - 45] = bar;
    EXPECT_EQ(page.at(6, 45, 36), lna);
    // IF: IM2 2 Pout - OIP2 = -48 - 60.9 = -108.9 at 53, past the noise -105.3 at 54.
    EXPECT_EQ(page.at(9, 53, 2), std::string("2") + wave);
}

TEST(LineupPage, TheLevelDiagram) {
    PageRun page;
    page.values.B = 10.0f;
    page.state.stages = receiver;
    page.state.settings = receiver_settings();
    page.keys({ch('v'), ch('v')}).run();
    EXPECT_EQ(page.state.view, View::Diagram);
    const char square = static_cast<char>(signal_mark), bar = static_cast<char>(op1db_mark),
               wave = static_cast<char>(noise_mark), dot = static_cast<char>(grid_mark);
    EXPECT_EQ(page.at(3, 45, 31), "Level diagram; first mark wins:");
    EXPECT_EQ(page.at(4, 45, 31), std::string(1, square) + " Pout  " + bar + " OP1dB  3 IM3  " + wave + " noise");
    EXPECT_EQ(page.colours(4, 45, 1), "f");
    EXPECT_EQ(page.colours(4, 53, 1), "4");
    EXPECT_EQ(page.at(5, 45, 36), "-130" + std::string(26, ' ') + "20 dBm");
    // LNA: noise -117.5 at 48, IM3 exactly -85 at 55.5, so 56, Pout -15 at 72, OP1dB 18 at 80.
    std::string lna(36, dot);
    lna[48 - 45] = wave;
    lna[56 - 45] = '3';
    lna[72 - 45] = square;
    lna[80 - 45] = bar;
    EXPECT_EQ(page.at(6, 45, 36), lna);
    EXPECT_EQ(page.colours(6, 72, 1), "f");
    EXPECT_EQ(page.colours(6, 80, 1), "4");
    EXPECT_EQ(page.colours(6, 46, 1), "e") << "the grid in the lines' colour";
    // The filter has no OP1dB: three marks.
    const std::string filter = page.at(7, 45, 36);
    EXPECT_EQ(std::count(filter.begin(), filter.end(), dot), 33) << filter;
    // IF: noise -105.3 at 51, IM3 -56.3 at 62, Pout -4 at 74, OP1dB 20 at 80.
    std::string amplifier(36, dot);
    amplifier[51 - 45] = wave;
    amplifier[62 - 45] = '3';
    amplifier[74 - 45] = square;
    amplifier[80 - 45] = bar;
    EXPECT_EQ(page.at(9, 45, 36), amplifier);
    // The left block, the settings and the totals stay as in the other views.
    EXPECT_EQ(page.at(9, 1, 44), " 4 IF           20.00    3.00   35.0o  20.0 ");
    EXPECT_EQ(page.at(23, 56, 16), "Sens= -121.3 dBm");
    EXPECT_EQ(page.row(10), blank_row);

    // Without Pin: the noise and the OP1dB alone, and the legend says so.
    PageRun quiet;
    quiet.values.B = 10.0f;
    quiet.state.stages = receiver;
    quiet.keys({ch('v'), ch('v')}).run();
    EXPECT_EQ(quiet.at(4, 45, 32), std::string(1, bar) + " OP1dB  " + wave + " noise; Pin gives more");
    for (int row = 6; row <= 9; ++row) {
        const std::string cells = quiet.at(row, 45, 36);
        EXPECT_EQ(cells.find(square), std::string::npos) << row;
        EXPECT_EQ(cells.find('3'), std::string::npos) << row;
        EXPECT_NE(cells.find(wave), std::string::npos) << row;
    }
    // An empty lineup plots nothing.
    PageRun empty;
    empty.keys({ch('v'), ch('v')}).run();
    EXPECT_EQ(empty.at(6, 4, 28), "No stages yet: Ins adds one.");
    EXPECT_EQ(empty.at(5, 45, 36), std::string(36, ' '));
}

// Where marks meet, the legend's order decides: the signal over the OP1dB,
// the product over the noise.
TEST(LineupPage, TheDiagramsOrderWhereMarksMeet) {
    PageRun page;
    page.values.B = 10.0f;
    // Pout = OP1dB = 0 dBm; IM3 = -2 OIP3 = -131.0 dBm, the noise -131.0 dBm.
    page.state.stages = {{"Amp", 0.0f, 3.0f, 65.5f, std::nullopt, 0.0f}};
    page.state.settings.Pin = 0.0f;
    page.keys({ch('v'), ch('v')}).run();
    EXPECT_EQ(page.at(5, 45, 36), "-140" + std::string(27, ' ') + "0 dBm");
    std::string cells(36, static_cast<char>(grid_mark));
    cells[2] = '3';
    cells[35] = static_cast<char>(signal_mark);
    EXPECT_EQ(page.at(6, 45, 36), cells);
    EXPECT_EQ(page.row(27), blank_row) << "a headroom of 0 is no compression";

    // A stage past its OP1dB: its signal mark in the prompts' colour.
    PageRun driven;
    driven.values.B = 10.0f;
    driven.state.stages = page.state.stages;
    driven.state.settings.Pin = 3.0f;
    driven.keys({ch('v'), ch('v')}).run();
    const std::string row = driven.at(6, 45, 36);
    const std::size_t at = row.find(static_cast<char>(signal_mark));
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(driven.colours(6, 45 + static_cast<int>(at), 1), "4");
    EXPECT_EQ(driven.at(27, 4, 45), "Stage 1 (Amp) is driven 3.0 dB past its OP1dB");
}

TEST(LineupDiagram, TheScaleHoldsEveryPlottedLevel) {
    ChainSettings pin;
    pin.Pin = -30.0f;
    const Figures f = lineup_figures(receiver, pin, 10.0f);
    const std::optional<DiagramScale> scale = diagram_scale(receiver, f, 36);
    ASSERT_TRUE(scale);
    EXPECT_EQ(scale->low, -130);
    EXPECT_EQ(scale->high, 20);
    EXPECT_EQ(scale->cell_of(-130.0f), 0);
    EXPECT_EQ(scale->cell_of(20.0f), 35);
    EXPECT_EQ(scale->cell_of(-55.0f), 18) << "17.5 rounds up";
    EXPECT_EQ(scale->cell_of(1000.0f), 35) << "never outside the row";
    EXPECT_EQ(diagram_scale({}, lineup_figures({}, 10.0f), 36), std::nullopt);
    // One level alone still has a span of 10 dB.
    const std::vector<Stage> pad{{"Pad", -3.0f, 3.0f, std::nullopt}};
    const std::optional<DiagramScale> one = diagram_scale(pad, lineup_figures(pad, 10.0f), 36);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->high - one->low, 10);
}

TEST(LineupPage, AnAmplifierWithoutItsNfSaysSo) {
    PageRun page;
    page.values.B = 10.0f;
    page.state.stages = {{"LNA", 15.0f, std::nullopt, 5.0f}, {"Pad", -3.0f, std::nullopt, std::nullopt}};
    page.run();
    EXPECT_EQ(page.at(27, 4, 58), "Stage 1 has G above 0 and no NF: an amplifier needs its NF");
    EXPECT_EQ(page.at(6, 22, 9), std::string(9, ' ')) << "no NF, no mark";
    EXPECT_EQ(page.at(7, 22, 9), "    3.00p") << "the pad is passive all the same";
    EXPECT_EQ(page.at(21, 4, 17), "NF   =         dB");
    EXPECT_EQ(page.at(23, 56, 16), "Sens=        dBm");
    EXPECT_EQ(page.at(20, 30, 17), "IIP3 =    5.0 dBm") << "the totals that need no NF stay";
}

// The page is drawn without the choice once, and the choice's marks alone
// over it on each move: the cells (characters and attributes) must be those
// of the page drawn whole with the choice, for every view, every stage and
// field, and every setting of the settings row.
console::TextScreen as_the_main_screen_leaves_it() {
    console::TextScreen screen;
    screen.open_screen();
    screen.set_palette(0, 40 * 65536);
    screen.set_view_rows(1, 28);
    screen.set_color(7);
    return screen;
}

void expect_same_cells(const console::TextScreen& got, const console::TextScreen& wanted) {
    for (int r = 1; r <= console::screen_rows; ++r) {
        EXPECT_EQ(got.row_text(r), wanted.row_text(r)) << "row " << r;
        EXPECT_EQ(got.row_attributes(r), wanted.row_attributes(r)) << "row " << r;
    }
}

TEST(LineupPage, TheChoiceAloneDrawnOverThePageIsThePageDrawnWithIt) {
    struct Lineup {
        const char* name;
        std::vector<Stage> stages;
        ChainSettings settings;
    };
    std::vector<Stage> twelve;
    for (int k = 0; k < 12; ++k) twelve.push_back(receiver[static_cast<std::size_t>(k) % receiver.size()]);
    std::vector<Stage> with_adc = receiver;
    with_adc.push_back({"ADC", 0.0f, std::nullopt, 30.0f});
    make_adc(with_adc.back(), 4.0f);
    const std::vector<Lineup> lineups = {
        {"empty", {}, {}},
        {"receiver and an ADC", with_adc, receiver_settings()},
        {"three, no Pin", three, {}},
        {"receiver", receiver, receiver_settings()},
        {"twelve stages", twelve, receiver_settings()},
    };
    for (const Lineup& lineup : lineups) {
        const Figures figures = lineup_figures(lineup.stages, lineup.settings, 10.0f);
        std::vector<Choice> choices;
        for (std::size_t k = 0; k < lineup.stages.size(); ++k) {
            for (const InputColumn& input : input_columns) choices.push_back({k, input.field, Setting::Pin});
        }
        for (const SettingCell& cell : setting_cells) choices.push_back({lineup.stages.size(), Field::G, cell.setting});
        for (const ViewLayout& view : views) {
            for (const Choice& choice : choices) {
                SCOPED_TRACE(std::string(lineup.name) + ", " + std::string(view.name) + ", stage " +
                             std::to_string(choice.stage) + ", field " + std::to_string(static_cast<int>(choice.field)) +
                             ", setting " + std::to_string(static_cast<int>(choice.setting)));
                console::TextScreen whole = as_the_main_screen_leaves_it();
                draw_lineup_page(whole, {lineup.stages, lineup.settings, figures, 10.0f, view.view, "", &choice});
                console::TextScreen marked = as_the_main_screen_leaves_it();
                draw_lineup_page(marked, {lineup.stages, lineup.settings, figures, 10.0f, view.view, "", nullptr});
                draw_lineup_choice(marked, {lineup.stages, lineup.settings, figures, 10.0f, view.view, "", &choice});
                expect_same_cells(marked, whole);
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
}

// Moving about the page, changing the view and a stage: what the page shows
// after each is the page drawn whole for where the keys left it.
TEST(LineupPage, MovesViewsAndEditsShowThePageDrawnWhole) {
    struct Walk {
        std::vector<KeyPress> keys;
        std::string typed;  // into the entry the keys open, if any
        std::vector<KeyPress> then;
    };
    std::vector<Walk> walks = {
        {{keys::Down, keys::Down, keys::Right, keys::Tab}, "", {}},
        {{keys::Down, ch('v'), keys::Up, keys::Left, ch('v'), keys::Down}, "", {}},
        {{keys::Down, keys::Down, keys::Down, keys::Down, keys::Right, keys::Right}, "", {}},
        {{keys::Down, keys::Enter}, "12\r", {keys::Down, ch('v')}},
        {{keys::Down, keys::Down, keys::Down, keys::Down, keys::Enter}, "-20\r", {keys::Up, keys::Right}},
        {{ch('v'), ch('v'), keys::Down, keys::Right, ch('v'), keys::Up}, "", {}},
    };
    // Round every view and back to those drawn before, with and without an
    // edit between: a view drawn before the edit is drawn anew.
    const std::vector<KeyPress> round(std::size(views), ch('v'));
    std::vector<KeyPress> twice_round = {keys::Down};
    for (int lap = 0; lap < 2; ++lap) {
        twice_round.insert(twice_round.end(), round.begin(), round.end());
        twice_round.push_back(keys::Down);
    }
    walks.push_back({twice_round, "", {}});
    std::vector<KeyPress> before_edit = round;
    before_edit.insert(before_edit.end(), {ch('v'), keys::Down, keys::Enter});
    walks.push_back({before_edit, "-3\r", round});
    for (const Walk& walk : walks) {
        PageRun page;
        page.values.B = 10.0f;
        page.state.stages = receiver;
        page.state.settings = receiver_settings();
        page.keys(walk.keys);
        if (!walk.typed.empty()) page.text(walk.typed).keys(walk.then);
        page.run();
        const Figures figures = lineup_figures(page.state.stages, page.state.settings, 10.0f);
        const Choice choice{page.state.chosen, page.state.field, page.state.setting};
        console::TextScreen whole = as_the_main_screen_leaves_it();
        draw_lineup_page(whole, {page.state.stages, page.state.settings, figures, 10.0f, page.state.view,
                                 figures.failure, &choice});
        SCOPED_TRACE("walk of " + std::to_string(walk.keys.size()) + " keys, chosen " + std::to_string(choice.stage));
        expect_same_cells(page.shown(), whole);
    }
}

}  // namespace
}  // namespace noimd::lineup
