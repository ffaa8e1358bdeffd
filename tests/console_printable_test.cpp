// Outside text quoted in messages: control characters escaped, invalid UTF-8
// shown by its bytes, long texts cut; and UTF-8 names in the screen's codes.
#include <gtest/gtest.h>

#include <string>

#include "console/printable.h"

namespace noimd::console {
namespace {

TEST(Printable, EscapesEveryControlAndKeepsValidUtf8) {
    const struct {
        const char* name;
        // A std::string and not a const char*, so that the row with a NUL inside keeps its length:
        // the 8 given there counts the NUL, and all that follows it is still escaped.
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain ASCII", "G=1", "G=1"},
        {"a title sequence", "\x1b]0;pwned\x07=1", "\\e]0;pwned\\a=1"},
        {"C0, tab and line feed", std::string("a\0b\tc\nd\r", 8), "a\\x00b\\x09c\\x0Ad\\x0D"},
        {"DEL", "x\x7fy", "x\\x7Fy"},
        {"a backslash", "a\\e", "a\\\\e"},
        {"UTF-8 letters stay", "caf\xc3\xa9 \xe2\x96\x91 \xf0\x9f\x93\xbb", "caf\xc3\xa9 \xe2\x96\x91 \xf0\x9f\x93\xbb"},
        {"a C1 control as a raw byte (8-bit CSI)", "a\x9b" "31m", "a\\x9B31m"},
        {"a C1 control as a character (U+009B)", "a\xc2\x9b" "31m", "a\\xC2\\x9B31m"},
        {"NEL, U+0085", "\xc2\x85", "\\xC2\\x85"},
        {"U+00A0 is no control", "\xc2\xa0", "\xc2\xa0"},
        {"a Latin-1 byte", "caf\xe9.dat", "caf\\xE9.dat"},
        {"a sequence cut short", "\xe2\x96", "\\xE2\\x96"},
        {"an overlong slash", "\xc0\xaf", "\\xC0\\xAF"},
        {"a surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printable(c.text), c.shown);
        // The longest form shown here is 16 characters, far below the cut, so both functions must
        // give the same text.
        EXPECT_EQ(printable_whole(c.text), c.shown);
    }
}

TEST(Printable, CutAfterSixtyCharacters) {
    EXPECT_EQ(printable(std::string(60, 'x')), std::string(60, 'x'));
    // The three dots come on top of the sixty characters: 61 in, 63 out.
    EXPECT_EQ(printable(std::string(61, 'x')), std::string(60, 'x') + "...");
    EXPECT_EQ(printable(std::string(130 * 1024, '7')), std::string(60, '7') + "...");
    EXPECT_EQ(printable_whole(std::string(130 * 1024, '7')).size(), 130u * 1024);
    // A character counts once however many bytes it takes; an escape counts
    // as the characters it shows, and is never split.
    std::string accents;
    // Seventy letters of two bytes are 140 bytes; a cut counted in bytes would keep 30 letters
    // instead of 60.
    for (int i = 0; i < 70; ++i) accents += "\xc3\xa9";
    std::string sixty;
    for (int i = 0; i < 60; ++i) sixty += "\xc3\xa9";
    EXPECT_EQ(printable(accents), sixty + "...");
    // An ESC shows as two characters: 58 + 2 is exactly 60 and stays. After 59 it would reach 61,
    // so the next check expects the whole escape dropped and only 59 characters before the dots.
    EXPECT_EQ(printable(std::string(58, 'x') + "\x1b"), std::string(58, 'x') + "\\e");
    EXPECT_EQ(printable(std::string(59, 'x') + "\x1b"), std::string(59, 'x') + "...");
}

// Each character becomes one code, however many bytes it had: the two bytes of the e acute give
// the single byte 0x82 (130), and the four of the emoji give one question mark, not four.
TEST(ScreenCodes, Utf8InTheCodePageOrAQuestionMark) {
    const struct {
        const char* name;
        std::string text;
        std::string codes;
    } cases[] = {
        {"ASCII", "noimd.dat", "noimd.dat"},
        {"e acute is 130", "caf\xc3\xa9.dat", "caf\x82.dat"},
        {"the light shade is 176", "\xe2\x96\x91", "\xb0"},
        {"a letter the code page lacks", "\xd0\xb6.dat", "?.dat"},
        {"an emoji", "\xf0\x9f\x93\xbb", "?"},
        {"a byte that is no UTF-8", "caf\xe9", "caf?"},
        {"a control", "a\x1b" "b", "a?b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(screen_codes_of(c.text), c.codes);
    }
}

}  // namespace
}  // namespace noimd::console
