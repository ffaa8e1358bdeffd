#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "console/kept_texts.h"
#include "console/number_template.h"
#include "console/text_screen.h"

using noimd::console::CursorPosition;
using noimd::console::DigitField;
using noimd::console::find_digit_field;
using noimd::console::format_using;
using noimd::console::KeptTexts;
using noimd::console::print_using;
using noimd::console::TextScreen;

namespace {

struct Rendering {
    const char* number_template;
    float value;
    const char* expected;
};

void expect_renderings(const Rendering* first, const Rendering* last) {
    for (const Rendering* row = first; row != last; ++row) {
        SCOPED_TRACE(testing::Message() << '"' << row->number_template << "\" with " << row->value);
        EXPECT_EQ(format_using(row->number_template, row->value), row->expected);
    }
}

template <std::size_t N>
void expect_renderings(const Rendering (&rows)[N]) {
    expect_renderings(rows, rows + N);
}

}  // namespace

// The reference renderings of the calculator's own templates: fixed form with
// padding and sign, rounding half away from zero on the stored value, the "%"
// overflow form and the exponent form.
TEST(NumberTemplate, ReferenceRenderings) {
    const Rendering rows[] = {
        {"1. Pi  =#####.# dBm", 0.0f, "1. Pi  =    0.0 dBm"},
        {"1. Pi  =#####.# dBm", 12.34f, "1. Pi  =   12.3 dBm"},
        {"1. Pi  =#####.# dBm", -3.5f, "1. Pi  =   -3.5 dBm"},
        {"1. Pi  =#####.# dBm", -47.25f, "1. Pi  =  -47.3 dBm"},
        {"1. Pi  =#####.# dBm", 0.05f, "1. Pi  =    0.1 dBm"},
        {"1. Pi  =#####.# dBm", -0.04f, "1. Pi  =   -0.0 dBm"},
        {"1. Pi  =#####.# dBm", 99999.94f, "1. Pi  =99999.9 dBm"},
        {"1. Pi  =#####.# dBm", 99999.96f, "1. Pi  =%100000.0 dBm"},
        {"1. Pi  =#####.# dBm", 123456.0f, "1. Pi  =%123456.0 dBm"},
        {"1. Pi  =#####.# dBm", -12345.6f, "1. Pi  =%-12345.6 dBm"},
        {"1. Pi  =#####.# dBm", -9999.96f, "1. Pi  =%-10000.0 dBm"},
        {"1. Pi  =#####.# dBm", 1234567890.0f, "1. Pi  =% 1234.6E+06 dBm"},
        {"1. Pi  =#####.# dBm", -1234567890.0f, "1. Pi  =%-1234.6E+06 dBm"},
        {"-> Urms=###.### uV ", 0.446f, "-> Urms=  0.446 uV "},
        {"-> Urms=###.### uV ", 0.0005f, "-> Urms=  0.001 uV "},
        {"-> Urms=###.### uV ", 0.00049f, "-> Urms=  0.000 uV "},
        {"-> Urms=###.### uV ", 1234.5678f, "-> Urms=%1234.568 uV "},
        {"3. T   =######.# K ", 75.09f, "3. T   =    75.1 K "},
        {"3. T   =######.# K ", 289710.0f, "3. T   =289710.0 K "},
        {"3. T   =######.# K ", 2899710.0f, "3. T   =%2899710.0 K "},
        {"1. B   =####.### kHz", 0.0125f, "1. B   =   0.013 kHz"},
        {"1. B   =####.### kHz", 10000.0f, "1. B   =%10000.000 kHz"},
        {"2. NF  =#####.## dB", 2.675f, "2. NF  =    2.67 dB"},
        {"2. NF  =#####.## dB", 1.375f, "2. NF  =    1.38 dB"},
        {"2. NF  =#####.## dB", -1.005f, "2. NF  =   -1.00 dB"},
        {"1. Poff=####.##   ", 0.001f, "1. Poff=   0.00   "},
        {"#####.# dB", 61.33f, "   61.3 dB"},
        {"#####.# dB", -0.05f, "   -0.1 dB"},
    };
    expect_renderings(rows);
}

// Zero and the neighbourhood of half a unit in the last decimal: what counts is
// the stored single, not the decimal literal it came from.
TEST(NumberTemplate, ZeroAndHalfUnits) {
    const Rendering rows[] = {
        {"#####.# dB", -0.0f, "    0.0 dB"},          // negative zero has no sign
        {"###.### uV", -0.0f, "  0.000 uV"},
        {"#####.# dB", 0.25f, "    0.3 dB"},          // exactly half, stored exactly: away from zero
        {"#####.# dB", -0.25f, "   -0.3 dB"},
        {"#####.# dB", 0.35f, "    0.3 dB"},          // stored as 0.3499999940...
        {"#####.# dB", 0.15f, "    0.2 dB"},          // stored as 0.1500000059...
        {"#####.## dB", 2.675f, "    2.67 dB"},       // stored as 2.6749999523...
        {"#####.## dB", -2.675f, "   -2.67 dB"},
        {"#####.## dB", 0.005f, "    0.00 dB"},       // stored as 0.0049999998...
        {"#####.## dB", 2.005f, "    2.01 dB"},       // stored as 2.0050001144...
        {"#####.# dB", -0.049f, "   -0.0 dB"},         // rounds to zero, keeps the sign
        {"#####.# dB", 1e-30f, "    0.0 dB"},
        {"#####.# dB", 1e-45f, "    0.0 dB"},          // smallest subnormal
        {"#####.# dB", 0.96f, "    1.0 dB"},           // carry out of the decimals
    };
    expect_renderings(rows);
}

// The choice of form is made on the rounded value: a carry can add a digit,
// and the sign takes an integer position.
TEST(NumberTemplate, FormBoundaries) {
    const Rendering rows[] = {
        {"#####.# dB", 99999.96f, "%100000.0 dB"},      // carry into a sixth digit
        {"#####.## dB", 99999.96f, "99999.96 dB"},      // same value, two decimals: fits
        {"######.# dB", 99999.96f, "100000.0 dB"},      // six integer digits: fits
        {"#####.# dB", -9999.94f, "-9999.9 dB"},        // sign fills the field exactly
        {"#####.# dB", -9999.96f, "%-10000.0 dB"},
        {"#####.# dB", 123456792.0f, "%123456792.0 dB"}, // excess 4: still the overflow form
        {"#####.# dB", -12345679.0f, "%-12345679.0 dB"}, // excess 4 counting the sign
        {"#####.# dB", -123456792.0f, "%-1234.6E+05 dB"}, // excess 5 through the sign
        {"#####.# dB", 1234567936.0f, "% 1234.6E+06 dB"}, // one digit more: exponent
        {"#####.# dB", 9999960000.0f, "% 1000.0E+07 dB"}, // carry in the exponent form
        {"####.## dB", 1e20f, "% 100.00E+18 dB"},
        {"######.# K", 3.4028235e38f, "% 34028.2E+34 K"},  // largest single
    };
    expect_renderings(rows);
}

TEST(NumberTemplate, LiteralsAroundTheField) {
    const Rendering rows[] = {
        {"1. Poff=####.##   ", 12.5f, "1. Poff=  12.50   "},  // "1. " point is literal, spaces kept
        {"        (#####.# dBc)", -60.0f, "        (  -60.0 dBc)"},
        {"#####.# dB", 7.0f, "    7.0 dB"},  // empty prefix
        {"x = ###.# # end", 2.0f, "x =   2.0 # end"},  // a later "#" is a literal
        {"no field", 1.0f, "no field"},
    };
    expect_renderings(rows);
}

// Every template the calculator draws, with its field; rendering zero keeps
// the line exactly as long as the template.
TEST(NumberTemplate, CalculatorTemplatesParse) {
    struct Case {
        const char* number_template;
        int IntDigits;
        int Decimals;
    };
    const Case cases[] = {
        {"1. Pi  =#####.# dBm", 5, 1},  {"2. IM  =#####.# dBc", 5, 1}, {"3. G   =#####.# dB", 5, 1},
        {"4. Pix =#####.# dBm", 5, 1},  {"Pi  =#####.# dBm", 5, 1},    {"IM  =#####.# dBc", 5, 1},
        {"G   =#####.# dB", 5, 1},      {"Pix =#####.# dBm", 5, 1},    {"-> IP3i =#####.# dBm", 5, 1},
        {"-> IP3o =#####.# dBm", 5, 1}, {"-> IMx  =#####.# dBm", 5, 1}, {"        (#####.# dBc)", 5, 1},
        {"#####.# dB", 5, 1},           {"1. B   =####.### kHz", 4, 3}, {"2. NF  =#####.## dB", 5, 2},
        {"3. T   =######.# K ", 6, 1},  {"-> Pn  =#####.# dBm", 5, 1}, {"-> Urms=###.### uV ", 3, 3},
        {"1. Poff=####.##   ", 4, 2},   {"2. Pon =####.##   ", 4, 2},  {"3. ENR =####.## dB", 4, 2},
        {"4. NF2 =####.## dB", 4, 2},   {"5. G1  =####.## dB", 4, 2},  {"-> NF  =####.## dB", 4, 2},
        {"-> T   =#####.# K ", 5, 1},   {"-> NF1 =####.## dB", 4, 2},  {"-> T1  =#####.# K ", 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number_template);
        const std::string number_template = c.number_template;
        const auto field = find_digit_field(number_template);
        ASSERT_TRUE(field.has_value());
        EXPECT_EQ(field->IntDigits, c.IntDigits);
        EXPECT_EQ(field->Decimals, c.Decimals);
        EXPECT_EQ(field->width(), static_cast<std::size_t>(c.IntDigits + 1 + c.Decimals));
        const std::string zero = format_using(number_template, 0.0f);
        ASSERT_EQ(zero.size(), number_template.size());
        EXPECT_EQ(zero.substr(0, field->start), number_template.substr(0, field->start));
        const std::size_t end = field->start + field->width();
        EXPECT_EQ(zero.substr(end), number_template.substr(end));
        EXPECT_EQ(zero.substr(end - static_cast<std::size_t>(c.Decimals) - 2, 2), "0.");
    }
    EXPECT_FALSE(find_digit_field("no digits").has_value());
}

// Values that sit exactly on a half of the last decimal in binary (k/8 with
// three decimals needs none; k/16 with three decimals sits on a half every
// other step) against an independent rounding of the exact value.
TEST(NumberTemplate, ExactHalvesRoundAwayFromZero) {
    for (int sixteenths = -200; sixteenths <= 200; ++sixteenths) {
        const float value = static_cast<float>(sixteenths) / 16.0f;
        SCOPED_TRACE(value);
        // sixteenths/16 = sixteenths * 625 / 10000; to three decimals that is
        // (sixteenths * 625 / 10) rounded half away from zero, in thousandths.
        const long scaled = std::labs(sixteenths) * 625L;
        const long thousandths = (scaled + 5) / 10;
        char expected[32];
        std::snprintf(expected, sizeof expected, "%s%ld.%03ld", value < 0.0f ? "-" : "", thousandths / 1000,
                      thousandths % 1000);
        std::string field = expected;
        field.insert(0, 8 - field.size(), ' ');
        EXPECT_EQ(format_using("####.###", value), field);
    }
}

// Texts kept (KeptTexts) are format_using's: one value through templates
// that differ only in their literals or field, a template one character past
// the longest kept, and each text the same again after thousands of others
// have been made.
TEST(NumberTemplate, TextsKeptStayTheirOwn) {
    const std::string longest(23 - 7, '.');
    const Rendering rows[] = {
        {"#####.# dB", 2.675f, "    2.7 dB"},
        {"#####.# dBm", 2.675f, "    2.7 dBm"},
        {"####.##", 2.675f, "   2.67"},
        {"###.###", 2.675f, "  2.675"},
        {"2. NF  =#####.## dB", 2.675f, "2. NF  =    2.67 dB"},
        {"#####.# dB", -2.675f, "   -2.7 dB"},
        {"#####.# dB", 0.0f, "    0.0 dB"},
        {"#####.# dB", -0.0f, "    0.0 dB"},
        {"#.#", 1.0e30f, "% 1.0E+30"},
        {"no digits", 2.675f, "no digits"},
    };
    const std::string kept_template = longest + "####.##";         // 23 characters
    const std::string unkept_template = "." + longest + "####.##";  // 24
    KeptTexts kept;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        expect_renderings(rows);
        for (const Rendering& row : rows) {
            EXPECT_EQ(kept.text(row.number_template, row.value), row.expected) << row.number_template;
        }
        EXPECT_EQ(kept.text(kept_template, 2.675f), longest + "   2.67");
        EXPECT_EQ(kept.text(unkept_template, 2.675f), "." + longest + "   2.67");
        for (int i = 0; i < 5000; ++i) {
            const float other = static_cast<float>(i) * 0.37f + 100.0f;
            const char* number_template = rows[static_cast<std::size_t>(i) % std::size(rows)].number_template;
            (void)format_using(number_template, other);
            EXPECT_EQ(kept.text(number_template, other), format_using(number_template, other));
        }
        // One value through two thousand templates: some share a set.
        for (int i = 0; i < 2000; ++i) {
            const std::string number_template = "##.## " + std::to_string(i);
            EXPECT_EQ(kept.text(number_template, 2.675f), " 2.67 " + std::to_string(i));
        }
    }
}

// A drawing's texts are looked for where the last drawing's were kept: in
// the same order, in reverse, with other values in some places, with the
// templates moved round by one place (the same values), and with more texts
// than the order keeps, every text is format_using's.
TEST(NumberTemplate, TextsKeptInTheOrderOfADrawing) {
    const char* templates[] = {"#####.# dB", "####.##", "2. NF  =#####.## dB", "###.###"};
    KeptTexts kept;
    std::mt19937 random(3);
    for (int drawing = 0; drawing < 40; ++drawing) {
        SCOPED_TRACE(drawing);
        kept.start_drawing();
        const int count = drawing % 10 == 9 ? 700 : 60;
        for (int i = 0; i < count; ++i) {
            const int place = drawing % 7 == 3 ? count - 1 - i : i;
            const char* number_template = templates[(place + (drawing % 5 == 2 ? 1 : 0)) % 4];
            const float value = static_cast<float>(place) * 0.25f + (random() % 5 == 0 ? static_cast<float>(drawing) : 0.0f);
            ASSERT_EQ(kept.text(number_template, value), format_using(number_template, value)) << i;
        }
    }
    // A value tried and taken back, again and again, at every place.
    for (int drawing = 0; drawing < 6; ++drawing) {
        kept.start_drawing();
        for (int place = 0; place < 60; ++place) {
            const float value = static_cast<float>(place) + (drawing % 2 == 0 ? 0.5f : -0.5f);
            ASSERT_EQ(kept.text(templates[place % 4], value), format_using(templates[place % 4], value)) << place;
        }
    }
}

TEST(NumberTemplate, PrintUsingWritesAtTheCursorAndEndsTheLine) {
    TextScreen screen;
    screen.open_screen();
    screen.locate(7, 1);
    screen.put_text(std::string(80, 'x'));
    screen.locate(7, 31);
    screen.set_color(7);
    // The overflow form is two characters longer than the template and
    // overwrites them.
    print_using(screen, "-> Pn  =#####.# dBm", -123456.0f);
    const std::string line = "-> Pn  =%-123456.0 dBm";
    EXPECT_EQ(screen.row_text(7), std::string(30, 'x') + line + std::string(80 - 30 - line.size(), 'x'));
    EXPECT_EQ(screen.row_attributes(7), std::string(30, 'f') + std::string(line.size(), '7') +
                                            std::string(80 - 30 - line.size(), 'f'));
    EXPECT_EQ(screen.cursor_position(), (CursorPosition{8, 1}));

    // No fit rule: a line that does not fit starts at the cursor all the same
    // and runs on into the next row.
    screen.locate(10, 70);
    print_using(screen, "1. Pi  =#####.# dBm", 0.0f);
    EXPECT_EQ(screen.row_text(10).substr(69), "1. Pi  =   ");
    EXPECT_EQ(screen.row_text(11).substr(0, 9), " 0.0 dBm ");
    EXPECT_EQ(screen.cursor_position(), (CursorPosition{12, 1}));
}
