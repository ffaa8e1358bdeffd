// The lineup page's own help page: its lines and the keys that leave it.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "testsupport/scripted_backend.h"
#include "lineup/lineup_help.h"

namespace noimd::lineup {
namespace {

using console::KeyPress;
using console::TextScreen;
namespace keys = console::keys;

// The lineup's help: one page from row 2 that the screen holds unscrolled,
// naming the lineup's keys, formulas and file; Esc, F7 or space leave it,
// other keys do not.
TEST(LineupHelp, OnePageOfTheLineupsOwnLeftByEscF7OrSpace) {
    const auto lines = lineup_help_lines();
    ASSERT_LE(lines.size(), 26u);  // rows 2 to 27
    std::string all;
    for (std::string_view line : lines) {
        EXPECT_LE(line.size(), 79u) << line;
        all += std::string(line) + "\n";
    }
    for (const char* wanted : {"Ins", "Del", "Enter", "Esc", "F7", "Pn = -144 + 10 lg B + NF", "DR   = 2 * (IIP3 - Pn) / 3",
                               "OIP3 = IIP3 + G", "T = 290 * (10^(NF/10) -1)", "noimd.lineup",
                               // the compression, level and passive-stage keys and figures
                               "v                next view", "o: IP3 as OIP3", "IP1dB = OP1dB - G + 1",
                               "Sensitivity = Pn + SNR", "F = 1 + (L - 1) * Tphys / 290", "headroom = OP1dB - Pout"}) {
        EXPECT_NE(all.find(wanted), std::string::npos) << wanted;
    }
    for (const KeyPress& leave : {keys::Esc, keys::F7, keys::Space}) {
        console::ScriptedBackend backend;
        console::Console console(backend);
        TextScreen& screen = console.screen();
        screen.open_screen();
        screen.set_view_rows(1, 28);
        backend.key(keys::ch('x')).key(keys::PgDn).key(keys::F1).key(leave).key(keys::ch('y'));
        show_lineup_help(console);
        for (int row = 1; row <= console::screen_rows; ++row) EXPECT_EQ(screen.row_text(row), std::string(80, ' '));
        EXPECT_TRUE(backend.events_left()) << "the key after the one that leaves stays queued";
    }
    console::ScriptedBackend backend;
    console::Console console(backend);
    console.screen().open_screen();
    console.screen().set_view_rows(1, 28);
    try {
        show_lineup_help(console);
    } catch (const console::InputEnded&) {
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string expected(lines[i]);
        expected.resize(80, ' ');
        EXPECT_EQ(backend.shown().row_text(static_cast<int>(i) + 2), expected);
    }
    EXPECT_EQ(backend.shown().row_text(28), std::string(80, ' '));
}

// PgDn shows the second page (the ADC, the source, the SNR and "t"), PgUp
// the first again; each fits rows 2 to 27.
TEST(LineupHelp, PgDnShowsTheAdcTheSourceAndTheSnr) {
    const auto more = lineup_help_more_lines();
    ASSERT_LE(more.size(), 26u);
    std::string all;
    for (std::string_view line : more) {
        EXPECT_LE(line.size(), 79u) << line;
        all += std::string(line) + "\n";
    }
    for (const char* wanted : {"NF   = FS + NSD + 174", "NSD  = -ADCSNR - 10 lg(rate * 10^6 / 2)",
                               "headroom = FS - (Pout + 20 lg 2)", "Tsys = Tsrc + T",
                               "Pn = -144 + 10 lg B + 10 lg(Tsys / 290)", "N0   = Pn - 10 lg(1000 B)",
                               "SNR  = Pout - noise", "t takes", "known"}) {
        EXPECT_NE(all.find(wanted), std::string::npos) << wanted;
    }
    for (const bool back : {false, true}) {
        console::ScriptedBackend backend;
        console::Console console(backend);
        console.screen().open_screen();
        console.screen().set_view_rows(1, 28);
        backend.key(keys::PgDn);
        if (back) backend.key(keys::PgUp);
        try {
            show_lineup_help(console);
        } catch (const console::InputEnded&) {
        }
        const auto lines = back ? lineup_help_lines() : more;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string expected(lines[i]);
            expected.resize(80, ' ');
            EXPECT_EQ(backend.shown().row_text(static_cast<int>(i) + 2), expected);
        }
    }
}

}  // namespace
}  // namespace noimd::lineup
