#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstring>
#include <limits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/number_entry.h"
#include "testsupport/scripted_backend.h"

using noimd::console::Console;
using noimd::console::CursorPosition;
using noimd::console::parse_number;
using noimd::console::ParsedNumber;
using noimd::console::prompt_number;
using noimd::console::Rejection;
using noimd::console::ScriptedBackend;

namespace {

// An outcome of parse_number: a value (compared bit for bit, so that -0 and
// +0 differ) or a rejection of one kind.
struct Outcome {
    bool ok;
    float value;
    Rejection why;
};
Outcome is(float v) { return {true, v, Rejection::plain}; }
constexpr Outcome bad{false, 0.0f, Rejection::plain};
constexpr Outcome overflow{false, 0.0f, Rejection::overflow};
constexpr Outcome mismatch{false, 0.0f, Rejection::type_mismatch};

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

}  // namespace

TEST(ParseNumber, LinesAndOutcomes) {
    using namespace std::string_view_literals;
    const float denorm_min = std::numeric_limits<float>::denorm_min();
    struct Case {
        std::string_view line;
        Outcome outcome;
    };
    const Case cases[] = {
        // Nothing to read is zero, and zero is always positive.
        {""sv, is(0.0f)}, {"   "sv, is(0.0f)}, {"\t\n "sv, is(0.0f)}, {"-"sv, is(0.0f)},
        {"+"sv, is(0.0f)}, {"."sv, is(0.0f)}, {"E5"sv, is(0.0f)}, {"-e"sv, is(0.0f)},
        {"-0"sv, is(0.0f)}, {"-0.000E7"sv, is(0.0f)},
        // Blanks anywhere inside the decimal form.
        {"  12.5  "sv, is(12.5f)}, {"1 2 3"sv, is(123.0f)}, {"12 34"sv, is(1234.0f)},
        {"- .5"sv, is(-0.5f)}, {"1\t.\n5"sv, is(1.5f)}, {"1 E 2"sv, is(100.0f)}, {"7\r"sv, is(7.0f)},
        {"1.5 2.5"sv, bad}, {"1 -2"sv, bad},
        // Point and exponent forms.
        {".5"sv, is(0.5f)}, {"5."sv, is(5.0f)}, {"1e3"sv, is(1000.0f)}, {"1D3"sv, is(1000.0f)},
        {"1d+3"sv, is(1000.0f)}, {"25E-1"sv, is(2.5f)}, {"1E"sv, is(1.0f)}, {"1E+"sv, is(1.0f)},
        {"1e-"sv, is(1.0f)}, {"0.1"sv, is(0.1f)}, {"-000123.4500"sv, is(-123.45f)},
        // Anything left over is a plain rejection.
        {"12abc"sv, bad}, {"1,5"sv, bad}, {"1.2.3"sv, bad}, {".."sv, bad}, {"1e3e3"sv, bad},
        {"1E3.5"sv, bad}, {"++1"sv, bad}, {"x"sv, bad}, {"5%%"sv, bad}, {"5%x"sv, bad},
        {"5\0"sv, bad}, {"1E39 x"sv, bad},
        // The double range, the single range and its rounding edge.
        {"1E39"sv, overflow}, {"-1E39"sv, overflow}, {"1E309"sv, overflow}, {"1.8D308"sv, overflow},
        {"1E99999999999999999999"sv, overflow}, {"1E39#"sv, overflow},
        {"3.4028235E38"sv, is(FLT_MAX)}, {"-3.40282356E38"sv, is(-FLT_MAX)},
        {"3.4028236E38"sv, overflow},
        // Too small: the nearest single, or positive zero, silently.
        {"1E-50"sv, is(0.0f)}, {"-1E-50"sv, is(0.0f)}, {"1E-99999999999999999999"sv, is(0.0f)},
        {"1E-310"sv, is(0.0f)}, {"-2.5E-320"sv, is(0.0f)}, {"1E-400"sv, is(0.0f)},  // past the doubles too
        {"1E-45"sv, is(denorm_min)}, {"8E-46"sv, is(denorm_min)}, {"7E-46"sv, is(0.0f)},
        {"1.17549435E-38"sv, is(FLT_MIN)}, {"0E99999"sv, is(0.0f)},
        // Formed as a double first, then rounded to a single: each of these
        // lies just off a midpoint between two singles, but its double is
        // the midpoint itself, which rounds to the even single.
        {"1.0000001788139343261"sv, is(1.00000024f)},           // just below
        {"1.0000000596046447753906250001"sv, is(1.0f)},         // just above
        {"1.00000006"sv, is(1.00000012f)},
        // Only 19 significant digits count; leading zeros are not significant.
        {"000000000000000000000032767%"sv, is(32767.0f)},
        {"12345678901234567890123"sv, is(1.2345679e22f)},
        // Type suffixes.
        {"1.5!"sv, is(1.5f)}, {"1.5#"sv, is(1.5f)}, {"1E2!"sv, is(100.0f)}, {"%"sv, is(0.0f)},
        {"5%"sv, is(5.0f)}, {"5 %"sv, is(5.0f)}, {"5% "sv, is(5.0f)}, {"32767%"sv, is(32767.0f)},
        {"-32768%"sv, is(-32768.0f)}, {"32768%"sv, mismatch}, {"-32769%"sv, mismatch},
        {"40000%"sv, mismatch}, {"1.5%"sv, mismatch}, {"5.%"sv, mismatch}, {"1E2%"sv, mismatch},
        {"2147483647&"sv, is(2147483648.0f)}, {"-2147483648&"sv, is(-2147483648.0f)},
        {"2147483648&"sv, mismatch}, {"1.0&"sv, mismatch},
        {"1.2345@"sv, is(1.2345f)}, {"1.23450@"sv, mismatch}, {"1E2@"sv, mismatch},
        {"922337203685477.5807@"sv, is(922337203685477.5807f)},
        {"922337203685477.5808@"sv, mismatch}, {"-922337203685477.5808@"sv, is(-922337203685477.5808f)},
        {"99999999999999999999@"sv, mismatch},
        // The whole-number forms.
        {"&HFFFF"sv, is(-1.0f)}, {"&hffff"sv, is(-1.0f)}, {"&HFFFF&"sv, is(65535.0f)},
        {"&H7FFF"sv, is(32767.0f)}, {"&H8000"sv, is(-32768.0f)}, {"&H10000"sv, is(65536.0f)},
        {"&HFFFFFFFF"sv, is(-1.0f)}, {"&H80000000"sv, is(-2147483648.0f)},
        {"&H7FFFFFFF"sv, is(2147483648.0f)},
        {"&H100000001"sv, is(1.0f)},  // more than 32 bits: modulo 2^32
        {"&17"sv, is(15.0f)}, {"&O17"sv, is(15.0f)}, {"&o17"sv, is(15.0f)}, {"&177777"sv, is(-1.0f)},
        {"&"sv, is(0.0f)}, {"&H"sv, is(0.0f)}, {"&&"sv, is(0.0f)}, {"  &H1F \t"sv, is(31.0f)},
        {"&HFFFF%"sv, is(-1.0f)}, {"&H10000%"sv, mismatch}, {"&H10!"sv, is(16.0f)},
        {"&H1G"sv, bad}, {"&8"sv, bad}, {"&H 1"sv, bad}, {"& 1"sv, bad}, {"&HFFFF &"sv, bad},
        {"&H1.5"sv, bad}, {"-&H1"sv, bad}, {"&H1\r"sv, bad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.line << '"');
        const ParsedNumber got = parse_number(c.line);
        ASSERT_EQ(got.ok, c.outcome.ok);
        if (got.ok) {
            EXPECT_EQ(bits(got.value), bits(c.outcome.value)) << got.value << " vs " << c.outcome.value;
        } else {
            EXPECT_EQ(got.rejection, c.outcome.why);
        }
    }
}

namespace {

// Prompted entry on the main screen's viewport (rows 1 to 28), each key its
// own key-down event.
struct Prompting {
    ScriptedBackend backend;
    Console console{backend};

    Prompting() {
        console.screen().open_screen();
        console.screen().set_view_rows(1, 28);
    }
    float ask(int row, int column, std::string_view prompt, std::string_view typing) {
        for (char c : typing) backend.key(noimd::console::keys::ch(c == '\n' ? '\r' : c));
        console.screen().locate(row, column);
        return prompt_number(console, prompt);
    }
    std::string cells(int row, int column, std::size_t length) const {
        return console.screen().row_text(row).substr(static_cast<std::size_t>(column - 1), length);
    }
    CursorPosition cursor() const { return console.screen().cursor_position(); }
};

}  // namespace

TEST(PromptNumber, RedoLandsTwoRowsBelowAndLeavesTheRowBetween) {
    Prompting p;
    p.console.screen().locate(13, 1);
    p.console.screen().put_text("row 13 stays");
    EXPECT_EQ(p.ask(12, 31, "Pi / dBm  :", "abc\n7\n"), 7.0f);
    EXPECT_EQ(p.cells(12, 31, 17), "Pi / dBm  :? abc ");
    EXPECT_EQ(p.cells(13, 1, 12), "row 13 stays");
    EXPECT_EQ(p.cells(14, 1, 16), "Redo from start ");
    EXPECT_EQ(p.cells(15, 1, 15), "Pi / dBm  :? 7 ");
    EXPECT_EQ(p.cursor(), (CursorPosition{16, 1}));
}

TEST(PromptNumber, FailureKindsAreNamedBeforeRedo) {
    struct Case {
        const char* typed;
        const char* message;
    };
    const Case cases[] = {{"1E39\n", "Overflow"}, {"1.5%\n", "Type mismatch"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Prompting p;
        EXPECT_EQ(p.ask(12, 31, "G / dB    :", std::string(c.typed) + "-2\n"), -2.0f);
        EXPECT_EQ(p.cells(14, 1, 16), std::string(c.message) + std::string(16 - std::strlen(c.message), ' '));
        EXPECT_EQ(p.cells(15, 1, 16), "Redo from start ");
        EXPECT_EQ(p.cells(16, 1, 15), "G / dB    :? -2");
        EXPECT_EQ(p.cursor(), (CursorPosition{17, 1}));
    }
}

TEST(PromptNumber, LongEntryAtColumn56RunsOnIntoTheNextRow) {
    Prompting p;
    EXPECT_EQ(p.ask(13, 56, "Poff / power unit:", "123456789\n"), 123456789.0f);
    EXPECT_EQ(p.cells(13, 56, 25), "Poff / power unit:? 12345");
    EXPECT_EQ(p.cells(14, 1, 5), "6789 ");
    EXPECT_EQ(p.cursor(), (CursorPosition{15, 1}));

    // Five characters fill row 13 exactly; the line advance then goes to row 14.
    Prompting exact;
    EXPECT_EQ(exact.ask(13, 56, "Poff / power unit:", "1.5E3\n"), 1500.0f);
    EXPECT_EQ(exact.cursor(), (CursorPosition{14, 1}));

    // A rejected long entry: Redo two rows below the entry's last row.
    Prompting redo;
    EXPECT_EQ(redo.ask(13, 56, "Poff / power unit:", "1234567x\n3\n"), 3.0f);
    EXPECT_EQ(redo.cells(16, 1, 15), "Redo from start");
    EXPECT_EQ(redo.cells(17, 1, 21), "Poff / power unit:? 3");
}

TEST(PromptNumber, RowsPastTheViewportScrollIt) {
    Prompting p;
    p.console.screen().locate(1, 1);
    p.console.screen().put_text("top row");
    p.console.screen().locate(30, 1);
    p.console.screen().put_text("row 30");
    // Prompt on 26: its entry's advance reaches 27 and Redo 28; from then on
    // each of the six further advances scrolls the viewport by one row.
    EXPECT_EQ(p.ask(26, 1, "B / kHz   :", "x\n1E39\n4\n"), 4.0f);
    EXPECT_EQ(p.cells(20, 1, 14), "B / kHz   :? x");
    EXPECT_EQ(p.cells(21, 1, 80), std::string(80, ' '));
    EXPECT_EQ(p.cells(22, 1, 15), "Redo from start");
    EXPECT_EQ(p.cells(23, 1, 17), "B / kHz   :? 1E39");
    EXPECT_EQ(p.cells(24, 1, 80), std::string(80, ' '));
    EXPECT_EQ(p.cells(25, 1, 8), "Overflow");
    EXPECT_EQ(p.cells(26, 1, 15), "Redo from start");
    EXPECT_EQ(p.cells(27, 1, 15), "B / kHz   :? 4 ");
    EXPECT_EQ(p.cells(28, 1, 80), std::string(80, ' '));
    EXPECT_EQ(p.cursor(), (CursorPosition{28, 1}));
    EXPECT_EQ(p.cells(1, 1, 7), std::string(7, ' '));
    EXPECT_EQ(p.cells(30, 1, 6), "row 30");
}
