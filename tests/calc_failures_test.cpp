// A failed store stops an action where it is: what was stored before keeps
// its new value, the failed value and all after it keep their old ones, and
// no result line of the failed computation is drawn.
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "calc_panel_fixture.h"
#include "failure/run_failure.h"

using namespace calc_test;
using noimd::RunFailure;
namespace keys = noimd::console::keys;

namespace {

// Finite itself, but 1.5 or 2 times it no longer fits a single, which is how several rows force a
// failed store.
constexpr float max = std::numeric_limits<float>::max();

// One failing computation: the inputs by field name, and the names of the values that must already
// be stored when it throws. Inputs themselves are not listed in changed, because the snapshot is
// taken after they are set.
struct FailureRow {
    const char* label;
    std::vector<std::pair<const char*, float>> inputs;
    std::set<std::string> changed;
};

void set_inputs(Panel& panel, const FailureRow& row) {
    for (const auto& [name, value] : row.inputs) *panel.fields().at(name) = value;
}

bool row_blank(const Panel& panel, int row, int column, std::size_t length) {
    return panel.text_at(row, column, length) == std::string(length, ' ');
}

}  // namespace

TEST(ImdFailures, EachStoreOfTheRecomputation) {
    // Each row gets one store further than the row above it. In the last, Pix equal to Pi makes
    // IMx 0 and keeps IMxLevel at max, so the first result to overflow is DR, at 4/3 of max.
    const FailureRow rows[] = {
        {"IP3i: 1.5 times the largest single", {{"Pi", max}, {"IM", -max}}, {}},
        {"IP3o", {{"Pi", max}, {"IM", 0.0f}, {"G", max}}, {"IP3i"}},
        {"IMx: (0 - max) * -2", {{"Pi", 0.0f}, {"IM", 0.0f}, {"G", 0.0f}, {"Pix", max}},
         {"IP3i", "IP3o"}},
        {"IMxLevel: 0.4 max + 0.8 max",
         {{"Pi", 0.0f}, {"IM", 0.0f}, {"G", 0.0f}, {"Pix", 0.4f * max}},
         {"IP3i", "IP3o", "IMx"}},
        {"DR: (max + max) * 2 / 3",
         {{"Pi", max}, {"IM", 0.0f}, {"G", 0.0f}, {"Pix", max}, {"Pn", -max}},
         {"IP3i", "IP3o", "IMx", "IMxLevel"}},
    };
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(row.label);
        Panel panel;
        // Marking comes first so that it cannot overwrite the row's inputs; the snapshot comes
        // last so that only the recomputation counts as a change.
        mark_results(panel);
        set_inputs(panel, row);
        const auto before = panel.snapshot();
        EXPECT_THROW(imd_recompute(panel.context), RunFailure);
        panel.expect_changed_only(before, row.changed);
        // The lines are drawn after all four results are stored, the DR value
        // after its own store.
        const bool lines_drawn = row.changed.count("IMxLevel") != 0;
        EXPECT_EQ(!row_blank(panel, 14, 4, 20), lines_drawn);
        EXPECT_EQ(!row_blank(panel, 18, 4, 21), lines_drawn);
        EXPECT_TRUE(row_blank(panel, 21, 39, 10));
    }
}

TEST(NoiseFailures, EachStoreOfTheRecomputation) {
    // With B at 1 its logarithm is 0 and Pn comes out 144 below NF, so NF 824 gives the 680 of the
    // label. In the last row Pn is stored near -max, and subtracting it from an IP3i of max
    // overflows DR.
    const FailureRow rows[] = {
        {"B zero: no logarithm", {{"B", 0.0f}, {"NF", 3.0f}}, {}},
        {"B negative", {{"B", -1.0f}, {"NF", 3.0f}}, {}},
        {"Urms: 7e39 uV from Pn 680 dBm", {{"B", 1.0f}, {"NF", 824.0f}}, {"Pn"}},
        {"Urms: 10^(Pn/10) beyond the extended range", {{"B", 1.0f}, {"NF", 1e5f}}, {"Pn"}},
        {"DR: Pn near minus the largest single",
         {{"B", 1.0f}, {"NF", -max}, {"IP3i", max}},
         {"Pn", "Urms"}},
    };
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(row.label);
        Panel panel;
        mark_results(panel);
        set_inputs(panel, row);
        const auto before = panel.snapshot();
        EXPECT_THROW(noise_recompute(panel.context), RunFailure);
        panel.expect_changed_only(before, row.changed);
        // Blank even in the rows that stored Pn or Urms, so a stored value alone does not put its
        // line on the screen.
        for (int line : {14, 15, 16}) EXPECT_TRUE(row_blank(panel, line, 31, 20)) << "row " << line;
        EXPECT_TRUE(row_blank(panel, 21, 39, 10));
    }
}

// The step stores NF and draws its line before the conversion to T fails.
TEST(NoiseFailures, StepBeyondTheLargestTemperature) {
    Panel panel;
    mark_results(panel);
    panel.values.NF = 360.0f;  // 2.9e38 K, the last whole dB that fits
    // Not the temperature of 360 dB, so a conversion that stored something would show. One dB more
    // gives 290 * 10^36.1, about 3.65e38, past the largest single of about 3.40e38.
    panel.values.T = 1.0f;
    const auto before = panel.snapshot();
    EXPECT_THROW(noise_step_nf(panel.context, 1.0f), RunFailure);
    panel.expect_changed_only(before, {"NF"});
    EXPECT_EQ(panel.values.NF, 361.0f);
    EXPECT_EQ(panel.text_at(7, 31, 19), "2. NF  =  361.00 dB");
    EXPECT_TRUE(row_blank(panel, 8, 31, 19));
}

TEST(YRatioFailures, EachStoreOfTheRecomputation) {
    // Y is Pon / Poff. Poff 1 with Pon 2 gives Y 2, and the logarithm of Y - 1 is then 0, so NFtot
    // equals ENR and each later row can pick its failure through ENR, NF2 and G1. Poff -1 with Pon
    // -3 gives Y 3 and must still fail, so a test of Y alone is not enough. In the last row F1 is
    // about 9e36 and fits, but 290 times that does not.
    const FailureRow rows[] = {
        {"Poff zero", {{"Poff", 0.0f}, {"Pon", 1.0f}}, {}},
        {"Poff and Pon zero, as after a start without a file", {{"Poff", 0.0f}, {"Pon", 0.0f}}, {}},
        {"Y beyond the single range", {{"Poff", 0.5f}, {"Pon", max}}, {}},
        // No measurement: Y is stored, and no noise figure is made from it.
        {"Pon equal to Poff (loaded so)", {{"Poff", 1.0f}, {"Pon", 1.0f}, {"ENR", 15.0f}}, {"Y"}},
        {"Pon below Poff (loaded so)", {{"Poff", 2.0f}, {"Pon", 1.0f}, {"ENR", 15.0f}}, {"Y"}},
        {"Poff -1 and Pon 1", {{"Poff", -1.0f}, {"Pon", 1.0f}, {"ENR", 15.0f}}, {"Y"}},
        {"readings in dBm: Poff -90, Pon -80", {{"Poff", -90.0f}, {"Pon", -80.0f}, {"ENR", 15.0f}}, {"Y"}},
        {"Poff -1 and Pon -3 (loaded so): Y 3", {{"Poff", -1.0f}, {"Pon", -3.0f}, {"ENR", 15.0f}}, {"Y"}},
        {"Ttot: NFtot 400 dB",
         {{"Poff", 1.0f}, {"Pon", 2.0f}, {"ENR", 400.0f}, {"NF2", 0.0f}, {"G1", 0.0f}},
         {"Y", "NFtot"}},
        {"10^(G1/10) exactly 0",
         {{"Poff", 1.0f}, {"Pon", 2.0f}, {"ENR", 15.0f}, {"NF2", 10.0f}, {"G1", -50000.0f}},
         {"Y", "NFtot", "Ttot"}},
        {"10^(G1/10) exactly 0 with NF2 0: zero by zero",
         {{"Poff", 1.0f}, {"Pon", 2.0f}, {"ENR", 15.0f}, {"NF2", 0.0f}, {"G1", -50000.0f}},
         {"Y", "NFtot", "Ttot"}},
        {"F1 beyond the single range",
         {{"Poff", 1.0f}, {"Pon", 2.0f}, {"ENR", 300.0f}, {"NF2", 300.0f}, {"G1", -100.0f}},
         {"Y", "NFtot", "Ttot"}},
        {"F1 -1.348: the chain accounts for more than the measured noise",
         {{"Poff", 1.0f}, {"Pon", 2.0f}, {"ENR", 5.0f}, {"NF2", 10.0f}, {"G1", 3.0f}},
         {"Y", "NFtot", "Ttot", "F1"}},
        {"T1: NF1 369.6 dB",
         {{"Poff", 1.0f}, {"Pon", 2.0f}, {"ENR", 15.0f}, {"NF2", -10.0f}, {"G1", -370.0f}},
         {"Y", "NFtot", "Ttot", "F1", "NF1"}},
    };
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(row.label);
        Panel panel;
        mark_results(panel);
        set_inputs(panel, row);
        const auto before = panel.snapshot();
        EXPECT_THROW(yratio_recompute(panel.context), RunFailure);
        panel.expect_changed_only(before, row.changed);
        // None of the result lines appears, even in the last row, where five results were stored.
        for (int line = 15; line <= 21; ++line) {
            EXPECT_TRUE(row_blank(panel, line, 56, 25)) << "row " << line;
        }
    }
}

TEST(YRatioFailures, ValuesStoredBeforeTheFailureAreTheComputedOnes) {
    Panel panel;
    panel.values.Poff = 1.0f;
    panel.values.Pon = 2.0f;
    panel.values.ENR = 5.0f;
    panel.values.NF2 = 10.0f;
    panel.values.G1 = 3.0f;
    EXPECT_THROW(yratio_recompute(panel.context), RunFailure);
    EXPECT_EQ(panel.derived.Y, 2.0f);
    EXPECT_EQ(panel.derived.NFtot, 5.0f);
    // 10^(5/10) is 3.162; the second stage takes off (10^(10/10) - 1) / 10^(3/10), or 9 / 1.995 =
    // 4.511, which leaves -1.348.
    EXPECT_NEAR(panel.derived.F1, -1.348f, 0.001f);
}

// Entries store and draw the typed value before the conversion or the
// recomputation that fails.
TEST(EntryFailures, TheTypedValueIsKeptAndShown) {
    // action is the entry routine to run, typed the keys it reads, and line the exact text
    // expected at line_row, line_column after the throw.
    struct Row {
        const char* label;
        void (*action)(PanelContext&);
        const char* typed;
        std::vector<std::pair<const char*, float>> inputs;
        std::set<std::string> changed;
        int line_row, line_column;
        const char* line;
    };
    // T -290 makes T / 290 + 1 zero, which has no logarithm; NF 400 needs about 2.9e42 K. In both
    // the paired value must keep its old number.
    const Row rows[] = {
        {"T -290: ln 0 in the conversion", noimd::calc::noise_enter_t, "-290",
         {{"NF", 4.0f}, {"T", 1.0f}}, {"T"}, 8, 31, "3. T   =  -290.0 K "},
        {"NF 400: T beyond the single range", noimd::calc::noise_enter_nf, "400",
         {{"NF", 4.0f}, {"T", 1.0f}}, {"NF"}, 7, 31, "2. NF  =  400.00 dB"},
        {"B 0: the recomputation fails before Pn", noimd::calc::noise_enter_b, "0",
         {{"B", 1.0f}, {"NF", 3.0f}}, {"B"}, 6, 31, "1. B   =   0.000 kHz"},
        {"Poff 0 under Pon 1: division by zero", noimd::calc::yratio_enter_poff, "0",
         {{"Poff", 1.0f}, {"Pon", 1.0f}}, {"Poff"}, 6, 56, "1. Poff=   0.00   "},
        // -1 is below Pon, so no second prompt; Y -1 is no measurement.
        {"Poff -1 under Pon 1: Y not above 1", noimd::calc::yratio_enter_poff, "-1",
         {{"Poff", 3.0f}, {"Pon", 1.0f}}, {"Poff", "Y"}, 6, 56, "1. Poff=  -1.00   "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Panel panel;
        mark_results(panel);
        for (const auto& [name, value] : row.inputs) *panel.fields().at(name) = value;
        const auto before = panel.snapshot();
        // Queued before the call, because the action reads its keys while it runs.
        panel.backend.text(row.typed).key(keys::Enter);
        EXPECT_THROW(row.action(panel.context), RunFailure);
        panel.expect_changed_only(before, row.changed);
        // The length comes from the expected text, so its trailing blanks are compared too.
        EXPECT_EQ(panel.text_at(row.line_row, row.line_column, std::string(row.line).size()), row.line);
    }
}
