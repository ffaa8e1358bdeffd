// Ctrl+U blanking: everything black while it waits, the dark blue back
// afterwards, and the waking key left for the caller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "testsupport/scripted_backend.h"
#include "info/blank_screen.h"

namespace noimd::info {
namespace {

using console::Rgb6;
using console::TextScreen;
namespace keys = console::keys;

// Keeps the screen as it was shown while the blanker waited for a key.
class WaitWatchingBackend : public console::ScriptedBackend {
public:
    // The copy is taken before the base class goes on to the wait, so it holds what was on display
    // at that moment, and each wait adds one entry.
    bool await_key_down(console::KeyQueue& queue) override {
        during_wait.push_back(shown());
        return ScriptedBackend::await_key_down(queue);
    }
    std::vector<TextScreen> during_wait;
};

// As the main screen leaves it: drawn rows 1 to 30, the four palette
// entries, attribute 7, viewport rows 1 to 28.
void draw_main_screen_stand_in(TextScreen& screen) {
    screen.open_screen();
    // Palette values are packed with red in the lowest byte, then green, then blue: 40 * 65536
    // reads back as Rgb6{0, 0, 40}, and 50 + 50 * 256 as Rgb6{50, 50, 0}.
    screen.set_palette(0, 40 * 65536);
    screen.set_palette(14, 50 + 50 * 256);
    // The viewport covers all 30 rows for the fill and is narrowed afterwards, so rows 29 and 30
    // hold text that a clear confined to the viewport would leave behind.
    screen.set_view_rows(1, 30);
    screen.set_color(14);
    for (int row = 1; row <= 30; ++row) {
        screen.locate(row, 1);
        screen.put_text(std::string(80, '_'));
    }
    screen.set_view_rows(1, 28);
    screen.set_color(7);
}

// Characters and attributes are both compared, because a space written in attribute 7 looks like
// blank text but is not a cell of attribute 0.
bool all_cells_blank(const TextScreen& screen) {
    for (int row = 1; row <= console::screen_rows; ++row) {
        if (screen.row_text(row) != std::string(80, ' ') || screen.row_attributes(row) != std::string(80, '0')) {
            return false;
        }
    }
    return true;
}

TEST(BlankScreen, BlackWhileWaitingDarkBlueAfter) {
    WaitWatchingBackend backend;
    backend.key(keys::ch('x'));
    console::Console console(backend);
    draw_main_screen_stand_in(console.screen());

    blank_screen(console);

    ASSERT_EQ(backend.during_wait.size(), 1u);
    const TextScreen& blank = backend.during_wait[0];
    EXPECT_EQ(blank.palette(0), (Rgb6{0, 0, 0}));
    EXPECT_TRUE(all_cells_blank(blank)) << "rows 29 and 30 too, outside the viewport";
    EXPECT_EQ(console.screen().palette(0), (Rgb6{0, 0, 40}));
    EXPECT_EQ(console.screen().palette(14), (Rgb6{50, 50, 0}));
    EXPECT_EQ(console.read_key(), "x") << "the waking key stays queued";
    EXPECT_EQ(console.read_key(), "");
}

TEST(BlankScreen, WakingKeysAndTheQueue) {
    const struct {
        const char* name;
        std::vector<console::KeyPress> before;  // queued before blanking began
        bool modifier;                           // wake with a modifier alone
        // F7 is read as two bytes, 0 and 65. The braces build a string of those two characters;
        // parentheses would ask for character 65 repeated zero times, which is empty.
        std::vector<std::string> queued_after;
    } cases[] = {
        {"a modifier wakes and leaves nothing", {}, true, {}},
        {"a key without a character stays queued", {}, false, {std::string{'\0', 65}}},
        {"a key typed before comes first", {keys::ch('a')}, false, {"a", std::string{'\0', 65}}},
        {"a key typed before, modifier wake", {keys::ch('a')}, true, {"a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WaitWatchingBackend backend;
        if (c.modifier) backend.modifier();
        else backend.key(keys::F7);
        console::Console console(backend);
        draw_main_screen_stand_in(console.screen());
        // Inserted directly into the console's queue, these keys are there before blanking starts
        // and must not replace the key-down that ends it.
        console.queue().insert(console.queue().end(), c.before.begin(), c.before.end());

        blank_screen(console);

        EXPECT_EQ(backend.during_wait.size(), 1u) << "one key-down ends the wait";
        std::vector<std::string> queued;
        // An empty string means that no key is left. F7 does not end the loop early, since its
        // string has length 2 despite the leading zero byte.
        for (std::string key = console.read_key(); !key.empty(); key = console.read_key()) queued.push_back(key);
        EXPECT_EQ(queued, c.queued_after);
        EXPECT_EQ(console.screen().palette(0), (Rgb6{0, 0, 40}));
    }
}

}  // namespace
}  // namespace noimd::info
