// What the panels draw: entries with their prompts and follow-ups, the steps,
// the result lines and the dynamic range, through a scripted console.
#include <string>
#include <vector>

#include "calc_panel_fixture.h"

using namespace calc_test;
using namespace noimd::calc;
namespace keys = noimd::console::keys;

namespace {

struct Line {
    int row, column;
    std::string text;
};

void expect_lines(const Panel& panel, const std::vector<Line>& lines) {
    for (const Line& line : lines) {
        SCOPED_TRACE(testing::Message() << "row " << line.row << " column " << line.column);
        EXPECT_EQ(panel.text_at(line.row, line.column, line.text.size()), line.text);
        EXPECT_EQ(panel.colours_at(line.row, line.column, line.text.size()),
                  std::string(line.text.size(), '7'));
    }
}

void fill_row(Panel& panel, int row, char mark) {
    panel.screen().locate(row, 1);
    panel.screen().put_text(std::string(80, mark));
}

}  // namespace

// A typed IM above zero is taken as below the tones; zero and negative entries
// stay as typed. The prompt is shown in colour 4 while the number is typed.
TEST(ImdPanel, ImEntryShowsTheStoredValueAndTheResults) {
    const struct {
        const char* typed;
        float stored;
        const char* line;
    } rows[] = {
        {"12", -12.0f, "IM  =  -12.0 dBc"},
        {"0", 0.0f, "IM  =    0.0 dBc"},
        {"-.5", -0.5f, "IM  =   -0.5 dBc"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        Panel panel;
        panel.values.Pi = -20.0f;
        panel.values.G = 10.0f;
        panel.values.Pix = -40.0f;
        panel.values.Pn = -120.0f;
        panel.backend.text(row.typed).key(keys::Enter);
        imd_enter_im(panel.context);

        const std::string prompt = std::string("IM / dBc  :? ") + row.typed;
        EXPECT_EQ(panel.backend.shown().row_text(12).substr(5, prompt.size()), prompt);
        EXPECT_EQ(panel.backend.shown().row_attributes(12).substr(5, prompt.size()),
                  std::string(prompt.size(), '4'));

        EXPECT_EQ(bits(panel.values.IM), bits(row.stored));
        expect_lines(panel, {{7, 8, row.line}, {12, 6, std::string(22, ' ')}});
        EXPECT_EQ(panel.screen().color(), 7);
    }
    // IM -12 with Pi -20, G 10, Pix -40 and Pn -120: IP3i -14, IP3o -4,
    // IMx -52 (level -92), DR 70.67.
    Panel panel;
    panel.values.Pi = -20.0f;
    panel.values.G = 10.0f;
    panel.values.Pix = -40.0f;
    panel.values.Pn = -120.0f;
    panel.backend.text("12").key(keys::Enter);
    imd_enter_im(panel.context);
    expect_lines(panel, {{14, 4, "-> IP3i =  -14.0 dBm"},
                         {15, 4, "-> IP3o =   -4.0 dBm"},
                         {17, 4, "-> IMx  =  -92.0 dBm"},
                         {18, 4, "        (  -52.0 dBc)"},
                         {21, 39, "   70.7 dB"}});
}

// IMx at -30 dBc or above is shown as asterisks, -30 itself included.
TEST(ImdPanel, ResultLines) {
    const struct {
        const char* label;
        float Pi, IM, G, Pix, Pn;
        std::vector<Line> lines;
    } rows[] = {
        {"IMx exactly -30", -20.0f, -60.0f, 0.0f, -5.0f, 0.0f,
         {{14, 4, "-> IP3i =   10.0 dBm"},
          {15, 4, "-> IP3o =   10.0 dBm"},
          {17, 4, "-> IMx  = ****** dBm"},
          {18, 4, "        ( ****** dBc)"}}},
        {"IMx above -30", -20.0f, -60.0f, 0.0f, 5.0f, 0.0f,
         {{17, 4, "-> IMx  = ****** dBm"}, {18, 4, "        ( ****** dBc)"}}},
        {"IMx -31", -20.0f, -60.0f, 0.0f, -5.5f, 0.0f,
         {{17, 4, "-> IMx  =  -36.5 dBm"}, {18, 4, "        (  -31.0 dBc)"}}},
        {"a stored Pn of -120 gives DR 86.67", -20.0f, -60.0f, 10.0f, -40.0f, -120.0f,
         {{14, 4, "-> IP3i =   10.0 dBm"},
          {15, 4, "-> IP3o =   20.0 dBm"},
          {17, 4, "-> IMx  = -140.0 dBm"},
          {18, 4, "        ( -100.0 dBc)"},
          {21, 39, "   86.7 dB"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Panel panel;
        panel.values.Pi = row.Pi;
        panel.values.IM = row.IM;
        panel.values.G = row.G;
        panel.values.Pix = row.Pix;
        panel.values.Pn = row.Pn;
        imd_recompute(panel.context);
        expect_lines(panel, row.lines);
    }
}

// Numbers drawn over asterisks and asterisks over numbers leave nothing of
// the line before.
TEST(ImdPanel, ResultLinesReplaceEachOther) {
    Panel panel;
    panel.values.Pi = -20.0f;
    panel.values.IM = -60.0f;
    panel.values.Pix = -5.5f;
    imd_recompute(panel.context);
    panel.values.Pix = -5.0f;
    imd_recompute(panel.context);
    EXPECT_EQ(panel.text_at(17, 4, 21), "-> IMx  = ****** dBm ");
    EXPECT_EQ(panel.text_at(18, 4, 22), "        ( ****** dBc) ");
    panel.values.Pix = -5.5f;
    imd_recompute(panel.context);
    EXPECT_EQ(panel.text_at(17, 4, 21), "-> IMx  =  -36.5 dBm ");
    EXPECT_EQ(panel.text_at(18, 4, 22), "        (  -31.0 dBc) ");
}

// The step leaves the prompt row and the colour as they are, and has no sign
// rule: an Up step from -0.5 stores +0.5 and puts IP3i below Pi.
TEST(ImdPanel, StepIm) {
    Panel panel;
    fill_row(panel, 12, 'x');
    panel.values.Pi = -20.0f;
    panel.values.IM = -0.5f;
    imd_step_im(panel.context, 1.0f);
    EXPECT_EQ(panel.values.IM, 0.5f);
    EXPECT_EQ(panel.values.IP3i, -20.25f);
    expect_lines(panel, {{7, 8, "IM  =    0.5 dBc"}, {14, 4, "-> IP3i =  -20.3 dBm"}});
    EXPECT_EQ(panel.screen().row_text(12), std::string(80, 'x'));

    imd_step_im(panel.context, -1.0f);
    imd_step_im(panel.context, -1.0f);
    EXPECT_EQ(panel.values.IM, -1.5f);
    expect_lines(panel, {{7, 8, "IM  =   -1.5 dBc"}});
}

// Each entry clears exactly its blank run of the prompt row: the columns
// just outside it keep what was there.
TEST(Panels, PromptRowClearedByExactlyTheBlankRun) {
    const struct {
        const char* label;
        void (*action)(PanelContext&);
        int row, column, width;
    } rows[] = {
        {"Pi", imd_enter_pi, 12, 6, 22},
        {"Pix", imd_enter_pix, 12, 6, 22},
        {"B", noise_enter_b, 12, 31, 22},
        {"T", noise_enter_t, 12, 31, 22},
        {"ENR", yratio_enter_enr, 13, 56, 23},
        {"G1", yratio_enter_g1, 13, 56, 23},
        {"Poff", yratio_enter_poff, 13, 56, 25},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Panel panel;
        panel.values.B = 1.0f;
        panel.values.Pon = 2.0f;  // Poff 1 below it ends the alternation at once
        panel.values.Poff = 1.0f;
        fill_row(panel, row.row, 'x');
        panel.screen().set_color(7);
        panel.backend.text("1").key(keys::Enter);
        row.action(panel.context);
        const std::string text = panel.screen().row_text(row.row);
        const auto first = static_cast<std::size_t>(row.column - 1);
        const auto width = static_cast<std::size_t>(row.width);
        EXPECT_EQ(text.substr(first, width), std::string(width, ' '));
        EXPECT_EQ(text[first - 1], 'x');
        if (first + width < 80) {
            EXPECT_EQ(text[first + width], 'x');
        }
    }
}

TEST(NoisePanel, NfAndTFollowEachOther) {
    const struct {
        const char* label;
        void (*action)(PanelContext&);
        const char* typed;
        std::uint32_t NF, T;  // bits: from the expected singles table
        std::vector<Line> lines;
    } rows[] = {
        {"NF 3", noise_enter_nf, "3", 0x40400000u, 0x43905023u,
         {{7, 31, "2. NF  =    3.00 dB"}, {8, 31, "3. T   =   288.6 K "}}},
        {"T 290: 3.01 dB, not 10 lg 2", noise_enter_t, "290", 0x4040A961u, 0x43910000u,
         {{7, 31, "2. NF  =    3.01 dB"}, {8, 31, "3. T   =   290.0 K "}}},
        {"NF 0", noise_enter_nf, "0", 0x00000000u, 0x00000000u,
         {{7, 31, "2. NF  =    0.00 dB"}, {8, 31, "3. T   =     0.0 K "}}},
        {"T 0", noise_enter_t, "0", 0x00000000u, 0x00000000u,
         {{7, 31, "2. NF  =    0.00 dB"}, {8, 31, "3. T   =     0.0 K "}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Panel panel;
        panel.values.NF = 9.0f;
        panel.values.T = 9.0f;
        panel.values.B = 1.0f;
        panel.backend.text(row.typed).key(keys::Enter);
        row.action(panel.context);
        EXPECT_EQ(bits(panel.values.NF), row.NF);
        EXPECT_EQ(bits(panel.values.T), row.T);
        expect_lines(panel, row.lines);
        expect_lines(panel, {{12, 31, std::string(22, ' ')}});
    }
}

// B 1 kHz with NF 0: exactly -144 dBm and 0.0141 uV; DR from the IP3i stored
// before (here as if loaded from the file).
TEST(NoisePanel, ResultLines) {
    Panel panel;
    panel.values.IP3i = 10.0f;
    panel.backend.text("1").key(keys::Enter);
    noise_enter_b(panel.context);
    EXPECT_EQ(panel.values.Pn, -144.0f);
    expect_lines(panel, {{6, 31, "1. B   =   1.000 kHz"},
                         {14, 31, "-> Pn  = -144.0 dBm"},
                         {15, 31, "-> Urms=  0.014 uV "},
                         {16, 31, "   (50 ohm)"},
                         {21, 39, "  102.7 dB"}});
}

// A Down step from NF 3 gives NF 2 and T 169.6; the prompt row stays as it is.
TEST(NoisePanel, StepNf) {
    Panel panel;
    fill_row(panel, 12, 'x');
    panel.values.B = 10.0f;
    panel.values.NF = 3.0f;
    noise_step_nf(panel.context, -1.0f);
    EXPECT_EQ(panel.values.NF, 2.0f);
    EXPECT_EQ(bits(panel.values.T), 0x43299E78u);
    expect_lines(panel, {{7, 31, "2. NF  =    2.00 dB"},
                         {8, 31, "3. T   =   169.6 K "},
                         {14, 31, "-> Pn  = -132.0 dBm"}});
    EXPECT_EQ(panel.screen().row_text(12), std::string(80, 'x'));
    noise_step_nf(panel.context, 1.0f);
    expect_lines(panel, {{7, 31, "2. NF  =    3.00 dB"}, {8, 31, "3. T   =   288.6 K "}});
}

// After a Poff or Pon entry the other reading is asked for until Pon is
// strictly above Poff; only then the results are computed.
TEST(YRatioPanel, ReadingsAlternateUntilPonIsAbovePoff) {
    const struct {
        const char* label;
        void (*action)(PanelContext&);
        float Poff, Pon;    // before
        const char* typed;  // the entries in the order asked, Enter after each
        float Poff_after, Pon_after;
    } rows[] = {
        {"Poff below Pon at once", yratio_enter_poff, 5.0f, 1.0f, "0.5", 0.5f, 1.0f},
        {"Poff 2 over Pon 1, Pon 2 equal, then Poff 1", yratio_enter_poff, 0.0f, 1.0f, "2\r2\r1",
         1.0f, 2.0f},
        {"Pon equal to Poff, then Poff below", yratio_enter_pon, 1.0f, 0.0f, "1\r0.5", 0.5f, 1.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Panel panel;
        panel.values.Poff = row.Poff;
        panel.values.Pon = row.Pon;
        panel.values.ENR = 15.0f;
        panel.backend.text(row.typed).key(keys::Enter).text("9");
        row.action(panel.context);
        EXPECT_EQ(panel.values.Poff, row.Poff_after);
        EXPECT_EQ(panel.values.Pon, row.Pon_after);
        EXPECT_TRUE(panel.backend.events_left());  // the "9" is still unread
        EXPECT_EQ(panel.console.read_key(), "");
        expect_lines(panel, {{15, 56, "For the whole setup:"}, {13, 56, std::string(25, ' ')}});
    }
}

TEST(YRatioPanel, ResultBlock) {
    const struct {
        const char* label;
        float Poff, Pon, ENR, NF2, G1;
        const char* NFtot;
        const char* Ttot;
        const char* NF1;
        const char* T1;
    } rows[] = {
        {"Y 2", 1.0f, 2.0f, 15.0f, 10.0f, 20.0f, "-> NF  =  15.00 dB", "-> T   = 8880.6 K ",
         "-> NF1 =  14.99 dB", "-> T1  = 8854.9 K "},
        // An NFtot near 55 dB: temperatures of 9.17e7 K overflow their
        // template; that form is the template's business.
        {"Y 1.0001", 1.0f, 1.0001f, 15.0f, 10.0f, 20.0f, "-> NF  =  55.00 dB", nullptr,
         "-> NF1 =  55.00 dB", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Panel panel;
        fill_row(panel, 18, 'x');
        panel.screen().set_color(7);
        SavedValues& v = panel.values;
        v.Poff = row.Poff;
        v.Pon = row.Pon;
        v.ENR = row.ENR;
        v.NF2 = row.NF2;
        v.G1 = row.G1;
        yratio_recompute(panel.context);
        expect_lines(panel, {{15, 56, "For the whole setup:"},
                             {16, 56, row.NFtot},
                             {19, 56, "For the 1. stage:"},
                             {20, 56, row.NF1}});
        if (row.Ttot != nullptr) expect_lines(panel, {{17, 56, row.Ttot}, {21, 56, row.T1}});
        EXPECT_EQ(panel.screen().row_text(18), std::string(80, 'x'));
    }
}
