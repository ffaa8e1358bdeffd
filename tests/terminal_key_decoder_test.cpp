// Terminal bytes to key presses: every family's forms, the Esc delay, what
// must be swallowed, typed text, the kitty protocol and terminfo strings.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "console/terminal/key_decoder.h"
#include "console/terminal/terminfo_keys.h"

#define ESC "\x1b"
#define CSI "\x1b["
#define SS3 "\x1bO"

namespace noimd::terminal {

void PrintTo(const DecodedInput& input, std::ostream* out) {
    switch (input.kind) {
    case DecodedInput::Kind::key:
        *out << "key{" << int(input.key.character) << "," << int(input.key.scan) << "}";
        return;
    case DecodedInput::Kind::modifier_down: *out << "modifier_down"; return;
    case DecodedInput::Kind::silent_key: *out << "silent_key"; return;
    case DecodedInput::Kind::kitty_flags: *out << "kitty_flags"; return;
    case DecodedInput::Kind::device_attributes: *out << "device_attributes"; return;
    case DecodedInput::Kind::mode_report: *out << "mode_report{" << input.mode << "," << input.setting << "}"; return;
    }
}

namespace {

using Kind = DecodedInput::Kind;
using Inputs = std::vector<DecodedInput>;

DecodedInput ch(int code) { return {Kind::key, {static_cast<std::uint8_t>(code), 0}}; }
DecodedInput pc(int scan) { return {Kind::key, {0, static_cast<std::uint8_t>(scan)}}; }
DecodedInput only(Kind kind) { return {kind, {}}; }
DecodedInput mode_report(int mode, int setting) {
    DecodedInput report{Kind::mode_report, {}};
    report.mode = mode;
    report.setting = setting;
    return report;
}
// A key that went down without giving a key press: it must still end the
// any-key wait.
const DecodedInput silent = only(Kind::silent_key);

std::string shown(const std::string& bytes) {
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0x1B) {
            text += "ESC ";
        } else if (byte < 0x20 || byte >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x ", byte);
            text += hex;
        } else {
            text += c;
            text += ' ';
        }
    }
    return text;
}

void append(Inputs& to, const Inputs& more) { to.insert(to.end(), more.begin(), more.end()); }

// All bytes in one read, then nothing more.
Inputs decode(KeyDecoder& decoder, const std::string& bytes) {
    Inputs out = decoder.feed(bytes, 0);
    append(out, decoder.expire(1000));
    return out;
}
Inputs decode(const std::string& bytes, bool utf8 = true) {
    KeyDecoder decoder(utf8);
    return decode(decoder, bytes);
}

// One byte per read, 5 ms apart (well inside the Esc delay), then nothing.
Inputs decode_bytewise(const std::string& bytes) {
    KeyDecoder decoder;
    Inputs out;
    std::int64_t now = 0;
    for (const char c : bytes) {
        append(out, decoder.feed(std::string(1, c), now));
        now += 5;
    }
    append(out, decoder.expire(now + 1000));
    return out;
}

// Whole, byte by byte, and with a key after it in the same read: the last
// shows that the sequence ends where it should.
void expect_decodes(const std::string& bytes, const Inputs& expected) {
    SCOPED_TRACE(shown(bytes));
    EXPECT_EQ(decode(bytes), expected);
    EXPECT_EQ(decode_bytewise(bytes), expected);
    Inputs followed = expected;
    followed.push_back(ch('x'));
    EXPECT_EQ(decode(bytes + "x"), followed);
}

struct FamilyRow {
    const char* key;
    DecodedInput expected;
    // What each family sends for the key; empty where it cannot send it.
    std::vector<std::string> xterm, tmux_screen, rxvt, linux_console;
};

TEST(KeyDecoder, EveryFamilysFormsGiveThePcCodes) {
    const std::vector<FamilyRow> rows = {
        // xterm cells include the older xterm, VT220 and PuTTY defaults.
        {"F1", pc(59), {SS3 "P", CSI "11~"}, {SS3 "P"}, {CSI "11~"}, {CSI "[A"}},
        {"F2", pc(60), {SS3 "Q", CSI "12~"}, {SS3 "Q"}, {CSI "12~"}, {CSI "[B"}},
        {"F3", pc(61), {SS3 "R", CSI "13~"}, {SS3 "R"}, {CSI "13~"}, {CSI "[C"}},
        {"F4", pc(62), {SS3 "S", CSI "14~"}, {SS3 "S"}, {CSI "14~"}, {CSI "[D"}},
        {"F5", pc(63), {CSI "15~"}, {CSI "15~"}, {CSI "15~"}, {CSI "[E"}},
        {"F6", pc(64), {CSI "17~"}, {CSI "17~"}, {CSI "17~"}, {CSI "17~"}},
        {"F7", pc(65), {CSI "18~"}, {CSI "18~"}, {CSI "18~"}, {CSI "18~"}},
        {"F8", pc(66), {CSI "19~"}, {CSI "19~"}, {CSI "19~"}, {CSI "19~"}},
        {"F9", pc(67), {CSI "20~"}, {CSI "20~"}, {CSI "20~"}, {CSI "20~"}},
        {"F10", pc(68), {CSI "21~"}, {CSI "21~"}, {CSI "21~"}, {CSI "21~"}},
        {"F11", pc(133), {CSI "23~"}, {CSI "23~"}, {CSI "23~"}, {CSI "23~"}},
        {"F12", pc(134), {CSI "24~"}, {CSI "24~"}, {CSI "24~"}, {CSI "24~"}},
        {"Up", pc(72), {CSI "A", SS3 "A"}, {CSI "A", SS3 "A"}, {CSI "A"}, {CSI "A"}},
        {"Down", pc(80), {CSI "B", SS3 "B"}, {CSI "B", SS3 "B"}, {CSI "B"}, {CSI "B"}},
        {"Right", pc(77), {CSI "C", SS3 "C"}, {CSI "C", SS3 "C"}, {CSI "C"}, {CSI "C"}},
        {"Left", pc(75), {CSI "D", SS3 "D"}, {CSI "D", SS3 "D"}, {CSI "D"}, {CSI "D"}},
        {"Home", pc(71), {CSI "H", SS3 "H", CSI "1~"}, {CSI "1~"}, {CSI "7~"}, {CSI "1~"}},
        {"End", pc(79), {CSI "F", SS3 "F", CSI "4~"}, {CSI "4~"}, {CSI "8~"}, {CSI "4~"}},
        {"Ins", pc(82), {CSI "2~"}, {CSI "2~"}, {CSI "2~"}, {CSI "2~"}},
        {"Del", pc(83), {CSI "3~"}, {CSI "3~"}, {CSI "3~"}, {CSI "3~"}},
        {"PgUp", pc(73), {CSI "5~"}, {CSI "5~"}, {CSI "5~"}, {CSI "5~"}},
        {"PgDn", pc(81), {CSI "6~"}, {CSI "6~"}, {CSI "6~"}, {CSI "6~"}},
        {"Ctrl+Left", pc(115), {CSI "1;5D"}, {CSI "1;5D"}, {SS3 "d"}, {}},
        {"Ctrl+Right", pc(116), {CSI "1;5C"}, {CSI "1;5C"}, {SS3 "c"}, {}},
        {"Ctrl+End", pc(117), {CSI "1;5F"}, {CSI "1;5F"}, {CSI "8^"}, {}},
        {"Ctrl+Home", pc(119), {CSI "1;5H"}, {CSI "1;5H"}, {CSI "7^"}, {}},
        {"Ctrl+PgDn", pc(118), {CSI "6;5~"}, {CSI "6;5~"}, {CSI "6^"}, {}},
        {"Shift+Tab", pc(15), {CSI "Z"}, {CSI "Z"}, {CSI "Z"}, {ESC "\t"}},
        {"Shift+F1", pc(84), {CSI "1;2P"}, {CSI "1;2P"}, {}, {}},
        {"Backspace", ch(8), {"\x7f", "\b"}, {"\x7f"}, {"\x7f"}, {"\x7f"}},
        {"Enter", ch(13), {"\r", SS3 "M"}, {"\r"}, {"\r"}, {"\r"}},
        {"Keypad 1", ch('1'), {SS3 "q"}, {SS3 "q"}, {SS3 "q"}, {}},
        {"Alt+Y", pc(21), {ESC "y"}, {ESC "y"}, {ESC "y"}, {ESC "y"}},
    };
    for (const FamilyRow& row : rows) {
        const std::pair<const char*, const std::vector<std::string>*> families[] = {
            {"xterm", &row.xterm}, {"tmux/screen", &row.tmux_screen},
            {"rxvt", &row.rxvt}, {"linux", &row.linux_console}};
        for (const auto& [family, cell] : families) {
            for (const std::string& bytes : *cell) {
                SCOPED_TRACE(std::string(row.key) + " from " + family);
                expect_decodes(bytes, {row.expected});
            }
        }
    }
}

TEST(KeyDecoder, ModifierParameterKeepsShiftAltCtrlAndMasksTheRest) {
    const std::vector<std::pair<std::string, DecodedInput>> cases = {
        {CSI "1;2A", pc(72)},     // Shift leaves the cursor keys alone
        {CSI "1;3A", pc(152)},    // Alt+Up
        {CSI "1;6D", pc(115)},    // Ctrl+Shift+Left is Ctrl+Left
        {CSI "1;9D", pc(75)},     // Meta alone is masked
        {CSI "1;13D", pc(115)},   // Ctrl+Meta
        {CSI "1;21F", pc(117)},   // Ctrl with tmux's bit 16
        {CSI "1;69D", pc(115)},   // Ctrl with Caps Lock
        {CSI "1;133C", pc(116)},  // Ctrl with Num Lock
        {CSI "6;13~", pc(118)},
        {CSI "1;5P", pc(94)},     // Ctrl+F1
        {CSI "15;2~", pc(88)},    // Shift+F5
        {CSI "24;3~", pc(140)},   // Alt+F12
        {SS3 "2P", pc(84)},       // old xterm: Shift+F1 as SS3 2 P
        {SS3 "5C", pc(116)},
        {ESC CSI "A", pc(152)},   // rxvt's Alt+Up
        {CSI "2$", pc(82)},       // rxvt's Shift+Ins
        {CSI "23$", pc(135)},     // rxvt's Shift+F11
        {CSI "25~", pc(86)},      // rxvt's Shift+F3
        {CSI "11^", pc(94)},      // rxvt's Ctrl+F1
        {CSI "27;5;117~", ch(21)},   // xterm modifyOtherKeys: Ctrl+U
        {CSI "27;3;121~", pc(21)},   // and Alt+Y
    };
    for (const auto& [bytes, expected] : cases) expect_decodes(bytes, {expected});
}

TEST(KeyDecoder, ControlBytesArePlainCodes) {
    const std::vector<std::pair<std::string, Inputs>> cases = {
        {"\x01", {ch(1)}},   {"\x03", {ch(3)}},   {"\t", {ch(9)}},
        {"\n", {ch(10)}},    // tmux's keypad Enter: stays Ctrl+J
        {"\x15", {ch(21)}},  {"\x1a", {ch(26)}},  {"\x1c", {ch(28)}},
        {"\x1d", {ch(29)}},  {"\x1f", {ch(31)}},  {" ", {ch(32)}},
        {"A", {ch(65)}},     // the character, not F7
        {"~", {ch(126)}},
        {std::string(1, '\0'), {silent}},  // Ctrl+Space has no code
    };
    for (const auto& [bytes, expected] : cases) expect_decodes(bytes, expected);
}

TEST(KeyDecoder, LoneEscWaitsForTheDelay) {
    {
        SCOPED_TRACE("ESC, then the rest of Up inside the delay");
        KeyDecoder decoder;
        EXPECT_EQ(decoder.feed(ESC, 0), Inputs{});
        EXPECT_EQ(decoder.deadline_ms(), 40);
        EXPECT_EQ(decoder.feed("[A", 10), Inputs{pc(72)});
        EXPECT_EQ(decoder.deadline_ms(), -1);
    }
    {
        SCOPED_TRACE("ESC and nothing after it");
        KeyDecoder decoder;
        EXPECT_EQ(decoder.feed(ESC, 0), Inputs{});
        EXPECT_EQ(decoder.expire(39), Inputs{});
        EXPECT_EQ(decoder.expire(40), Inputs{ch(27)});
        EXPECT_EQ(decoder.deadline_ms(), -1);
        EXPECT_EQ(decoder.expire(100), Inputs{});
    }
    {
        SCOPED_TRACE("a letter just inside and just past the delay");
        KeyDecoder inside;
        inside.feed(ESC, 0);
        EXPECT_EQ(inside.feed("y", 39), Inputs{pc(21)});
        KeyDecoder past;
        past.feed(ESC, 0);
        EXPECT_EQ(past.feed("y", 40), (Inputs{ch(27), ch('y')}));
    }
    {
        SCOPED_TRACE("the delay runs from the last byte held");
        KeyDecoder decoder;
        decoder.feed(CSI "1;", 0);
        decoder.feed("5", 30);
        EXPECT_EQ(decoder.deadline_ms(), 70);
        EXPECT_EQ(decoder.expire(40), Inputs{});
        EXPECT_EQ(decoder.feed("D", 60), Inputs{pc(115)});
    }
    {
        SCOPED_TRACE("Esc twice");
        KeyDecoder decoder;
        EXPECT_EQ(decoder.feed(ESC ESC, 0), Inputs{});
        EXPECT_EQ(decoder.expire(40), (Inputs{ch(27), ch(27)}));
    }
    {
        SCOPED_TRACE("Esc between other keys in one read");
        EXPECT_EQ(decode("a" ESC CSI "B"), (Inputs{ch('a'), pc(160)}));
        EXPECT_EQ(decode(ESC ESC "a"), (Inputs{ch(27), pc(30)}));
    }
}

TEST(KeyDecoder, EscWithAKeyIsAlt) {
    const std::vector<std::pair<std::string, Inputs>> cases = {
        {ESC "y", {pc(21)}},  {ESC "Y", {pc(21)}},  {ESC "q", {pc(16)}},
        {ESC "p", {pc(25)}},  {ESC "a", {pc(30)}},  {ESC "l", {pc(38)}},
        {ESC "z", {pc(44)}},  {ESC "m", {pc(50)}},
        {ESC "1", {pc(120)}}, {ESC "9", {pc(128)}}, {ESC "0", {pc(129)}},
        {ESC "\x7f", {pc(14)}},  // Alt+Backspace
        {ESC "\r", {pc(28)}},    // Alt+Enter
        // Alt chords without a PC code give no key press rather than Esc
        // and a key, which would erase a typed line.
        {ESC ";", {silent}},  {ESC " ", {silent}},  {ESC "\xc3\xa9", {silent}},  {ESC "\x01", {silent}},
    };
    for (const auto& [bytes, expected] : cases) expect_decodes(bytes, expected);
    SCOPED_TRACE("ESC O on its own is Alt+Shift+O");
    EXPECT_EQ(decode(SS3), Inputs{pc(24)});
}

TEST(KeyDecoder, SwallowsUnknownSequencesAndReports) {
    const std::vector<std::string> swallowed = {
        CSI "1;2X",  CSI "99~",  CSI " q",  CSI "[Z",  SS3 "Z",
        CSI "M#AP",           // X10 mouse report whose bytes look like keys
        CSI "<0;10;20M",  CSI "<0;10;20m",  // SGR mouse press and release
        CSI "I",  CSI "O",    // focus in and out
        CSI "200~",  CSI "201~",  // paste markers
        CSI ">1;10;0c",       // secondary device attributes
        ESC CSI "99~",
    };
    for (const std::string& bytes : swallowed) expect_decodes(bytes, {});
    SCOPED_TRACE("pasted text arrives as typed keys");
    EXPECT_EQ(decode(CSI "200~" "1A" CSI "201~"), (Inputs{ch('1'), ch('A')}));
}

TEST(KeyDecoder, BrokenOrUnfinishedSequencesLeakNothing) {
    {
        SCOPED_TRACE("a control byte breaks the sequence off and counts itself");
        EXPECT_EQ(decode(CSI "1\r"), Inputs{ch(13)});
        EXPECT_EQ(decode(CSI "1;5" ESC "y"), Inputs{pc(21)});
    }
    const std::vector<std::string> unfinished = {
        CSI, CSI "1;5", CSI "M#", CSI "[", ESC CSI "1", SS3 "1", "\xc3", "\xe2\x96", ESC "\xe2",
    };
    for (const std::string& bytes : unfinished) {
        SCOPED_TRACE(shown(bytes));
        KeyDecoder decoder;
        EXPECT_EQ(decoder.feed(bytes, 0), Inputs{});
        EXPECT_EQ(decoder.deadline_ms(), 40);
        EXPECT_EQ(decoder.expire(40), Inputs{});
        EXPECT_EQ(decoder.deadline_ms(), -1);
        EXPECT_EQ(decoder.feed("x", 50), Inputs{ch('x')});
    }
}

TEST(KeyDecoder, TypedUtf8BecomesCodePage437) {
    const std::vector<std::pair<std::string, Inputs>> cases = {
        {"\xc2\xb5", {ch(230)}},      // micro sign
        {"\xce\xbc", {ch(230)}},      // Greek mu
        {"\xce\xb2", {ch(225)}},      // Greek beta
        {"\xc3\x9f", {ch(225)}},      // sharp s
        {"\xe2\x84\xa6", {ch(234)}},  // ohm sign
        {"\xce\xa9", {ch(234)}},      // Greek omega
        {"\xc2\xa7", {ch(21)}},       // section sign
        {"\xe2\x96\x91", {ch(176)}},  // light shade
        {"\xe2\x98\xba", {ch(1)}},    // the smiling face is code 1, like Ctrl+A
        {"\xc3\xa9", {ch(130)}},
        {"\xc2\xa0", {ch(255)}},
        {"\xe2\x82\xac", {silent}},   // euro sign: no code
        {"\xf0\x9f\x98\x80", {silent}},  // emoji: no code
        {"\xff", {}},  {"\x80", {}},  // never valid, lone continuation
        {"\xc3(", {ch('(')}},         // the byte that broke the character counts
        {"\xc0\xaf", {}},  {"\xe0\x80\xaf", {}},  // overlong
        {"\xed\xa0\x80", {}},         // surrogate
        {"a\xc2\xb5" "b", {ch('a'), ch(230), ch('b')}},
    };
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(shown(bytes));
        EXPECT_EQ(decode(bytes), expected);
        EXPECT_EQ(decode_bytewise(bytes), expected);
    }
}

TEST(KeyDecoder, Latin1BytesBecomeCodePage437) {
    const std::vector<std::pair<std::string, Inputs>> cases = {
        {"\xb5", {ch(230)}},  {"\xa7", {ch(21)}},  {"\xe9", {ch(130)}},
        {"\xa0", {ch(255)}},  {"\xff", {ch(152)}},
        {"\x85", {}},         // a C1 control types nothing
        {"\xbe", {silent}},   // three quarters: not in code page 437
        {"a\x7f", {ch('a'), ch(8)}},
        {ESC "y", {pc(21)}},
        {ESC "\xe9", {silent}},
    };
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(shown(bytes));
        EXPECT_EQ(decode(bytes, false), expected);
    }
}

TEST(KeyDecoder, KittyKeyboardProtocol) {
    const std::vector<std::pair<std::string, Inputs>> cases = {
        {CSI "27u", {ch(27)}},
        {CSI "121;3u", {pc(21)}},         // Alt+y
        {CSI "117;5u", {ch(21)}},         // Ctrl+u
        {CSI "117;69u", {ch(21)}},        // with Caps Lock
        {CSI "117;133u", {ch(21)}},       // with Num Lock
        {CSI "13u", {ch(13)}},  {CSI "9u", {ch(9)}},  {CSI "9;2u", {pc(15)}},
        {CSI "127u", {ch(8)}},
        {CSI "121;2;89u", {ch('Y')}},     // associated text wins
        {CSI "97;65;65u", {ch('A')}},     // Caps Lock's text
        {CSI "97;2u", {ch('A')}},         // Shift without text
        {CSI "956;1;956u", {ch(230)}},    // mu typed
        {CSI "121;1:1;121u", {ch('y')}},  // press
        {CSI "121;1:2;121u", {ch('y')}},  // repeat counts as a press
        {CSI "121;1:3u", {}},             // release
        {CSI "1;1:3A", {}},  {CSI "3;1:3~", {}},  // releases in legacy forms
        {CSI "57441u", {only(Kind::modifier_down)}},    // left Shift
        {CSI "57441;2u", {only(Kind::modifier_down)}},
        {CSI "57442;5u", {only(Kind::modifier_down)}},  // left Ctrl
        {CSI "57449;3u", {only(Kind::modifier_down)}},  // right Alt
        {CSI "57441;2:3u", {}},           // Shift released
        {CSI "57399u", {ch('0')}},        // keypad 0
        {CSI "57414u", {ch(13)}},         // keypad Enter
        {CSI "57419u", {pc(72)}},         // keypad Up
        {CSI "57376u", {silent}},         // F13: no PC code
        {CSI "P", {pc(59)}},  {CSI "1;5D", {pc(115)}},  {CSI "3~", {pc(83)}},
    };
    for (const auto& [bytes, expected] : cases) expect_decodes(bytes, expected);
}

TEST(KeyDecoder, RecognisesTheQueryAnswers) {
    const std::vector<std::pair<std::string, Inputs>> cases = {
        {CSI "?31u", {only(Kind::kitty_flags)}},
        {CSI "?0u", {only(Kind::kitty_flags)}},
        {CSI "?62;22c", {only(Kind::device_attributes)}},
        {CSI "?1;2c", {only(Kind::device_attributes)}},
        {CSI "?1u" CSI "?62c", {only(Kind::kitty_flags), only(Kind::device_attributes)}},
        {CSI "?1036;2$y", {mode_report(1036, 2)}},
        {CSI "?1036;1$y", {mode_report(1036, 1)}},
        {CSI "?1036;0$y" CSI "?1u" CSI "?62c",
         {mode_report(1036, 0), only(Kind::kitty_flags), only(Kind::device_attributes)}},
        // No setting, or one DECRQM never answers: swallowed, no key.
        {CSI "?1036$y", {}},
        {CSI "?1036;7$y", {}},
        {CSI "?1;2$y", {mode_report(1, 2)}},  // any mode's answer is an answer, no key
        // The request itself, echoed back by a line discipline: no key.
        {CSI "?1036$p", {}},
    };
    for (const auto& [bytes, expected] : cases) expect_decodes(bytes, expected);
}

TEST(KeyDecoder, AddedSequencesAndTheLongestMatch) {
    KeyDecoder decoder;
    decoder.add_sequence(CSI "M", {0, 59});    // F1 where the grammar expects a mouse report
    decoder.add_sequence(CSI "224z", {0, 60}); // the grammar swallows it
    decoder.add_sequence(ESC "p\r", {0, 61});  // longer than the grammar's Alt+P
    decoder.add_sequence(CSI "2", {0, 82});    // shorter than the grammar's matches
    decoder.add_sequence(CSI "1~", {0, 79});   // the same bytes as the grammar's Home
    const std::vector<std::pair<std::string, Inputs>> cases = {
        {CSI "M", {pc(59)}},
        {CSI "224z", {pc(60)}},
        {ESC "p\r", {pc(61)}},
        {ESC "p", {pc(25)}},
        {CSI "24~", {pc(134)}},
        {CSI "2~", {pc(82)}},
        {CSI "1~", {pc(79)}},
    };
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(shown(bytes));
        EXPECT_EQ(decode(decoder, bytes), expected);
    }
}

TEST(TerminfoKeys, AddsEscapeSequencesAndLeavesControlBytesAlone) {
    // Entries as terminfo has them: an adm3a-like terminal whose cursor keys
    // are ^H and ^J, and a Sun console whose function keys end in z.
    const std::map<std::string, const char*> entry = {
        {"kcub1", "\b"}, {"kcud1", "\n"}, {"kf1", CSI "224z"}, {"kf2", ESC},
    };
    KeyDecoder decoder;
    add_key_strings(decoder, [&](const char* name) -> const char* {
        const auto found = entry.find(name);
        return found == entry.end() ? nullptr : found->second;
    });
    EXPECT_EQ(decode(decoder, "\b"), Inputs{ch(8)});
    EXPECT_EQ(decode(decoder, "\n"), Inputs{ch(10)});
    EXPECT_EQ(decode(decoder, CSI "224z"), Inputs{pc(59)});
    EXPECT_EQ(decode(decoder, ESC "y"), Inputs{pc(21)});
}

}  // namespace
}  // namespace noimd::terminal
