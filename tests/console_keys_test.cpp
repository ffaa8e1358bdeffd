/*
 * Checks how queued key presses become byte strings and how such strings compare with key codes. A
 * character comes out of read_key as its one byte, an extended key as a NUL byte followed by its
 * code. key_is then takes either form. The first test fills the console's queue directly, so the
 * backend needs no scripted events.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/keys.h"
#include "testsupport/scripted_backend.h"

using noimd::console::Console;
using noimd::console::KeyPress;
using noimd::console::KeyString;
using noimd::console::key_is;
using noimd::console::ScriptedBackend;
namespace keys = noimd::console::keys;

// read_key hands out the queue oldest first, in the one- and two-byte forms,
// and the empty string once nothing is waiting.
TEST(ReadKey, FormsInQueueOrder) {
    ScriptedBackend backend;
    Console console(backend);
    EXPECT_EQ(console.read_key(), "");
    struct Case {
        const char* name;
        KeyPress key;
        KeyString expected;
    };
    // Braces build a string from the two characters NUL and 59, while the parentheses in the last
    // row mean one copy of NUL.
    const Case cases[] = {
        {"a character", keys::ch('a'), "a"},
        {"Ctrl+C", keys::CtrlC, "\x03"},
        {"a code above 127", keys::ch('\xb0'), "\xb0"},
        {"F1", keys::F1, std::string{'\0', 59}},
        {"Alt+Y", keys::AltY, std::string{'\0', 21}},
        {"a NUL byte of redirected input", KeyPress{0, 0}, std::string(1, '\0')},
    };
    for (const Case& c : cases) console.queue().push_back(c.key);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(console.read_key(), c.expected);
    }
    EXPECT_EQ(console.read_key(), "");
}

TEST(KeyIs, ComparesTheLastByteOnly) {
    struct Case {
        KeyString key;
        int code;
        bool expected;
    };
    // F1 ends in byte 59, which is also ';', so both match KEY_F1. An empty key has no last byte
    // and must not match even code 0, which a single NUL does match.
    const Case cases[] = {
        {std::string{'\0', 59}, noimd::console::KEY_F1, true},
        {";", noimd::console::KEY_F1, true},
        {"A", noimd::console::KEY_F7, true},
        {"a", noimd::console::KEY_F7, false},
        {"\x15", noimd::console::KEY_BLANK, true},
        {std::string{'\0', 21}, noimd::console::KEY_BLANK, true},
        {std::string{'\0', 72}, noimd::console::KEY_UP, true},
        {"h", noimd::console::KEY_UP, false},
        {"", 0, false},
        {"", noimd::console::KEY_ENTER, false},
        {std::string(1, '\0'), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key of " << c.key.size() << " bytes, code " << c.code);
        EXPECT_EQ(key_is(c.key, c.code), c.expected);
    }
}
