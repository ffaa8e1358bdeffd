// Random keys into edit_line from random start positions and viewports.
// Byte 0 picks the viewport and the start row, byte 1 the start column;
// every further byte is a typed character, except 0, which takes the next
// byte as the scan code of a key without a character.
// Checked: the line never passes 255 characters, only exhausted input ends
// it with RunFailure, Ctrl+C empties the queue, and when nothing scrolled the
// screen shows exactly the returned line with blank cells after it. The
// viewport's top row is marked in an attribute the line is never drawn in,
// so that a line of the marker's own character cannot pass for it.
#include <cstdint>
#include <string>

#include "console/line_editor.h"
#include "testsupport/scripted_backend.h"
#include "failure/run_failure.h"

using namespace noimd::console;

namespace {

struct Viewport {
    int top, bottom;
};
constexpr Viewport viewports[] = {{1, 28}, {1, 29}, {1, 30}, {5, 6}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const Viewport view = viewports[data[0] % 4];
    const int rows = view.bottom - view.top + 2;  // the viewport's rows and row 30
    int row = view.top + (data[0] / 4) % rows;
    if (row > view.bottom) row = screen_rows;
    const int column = 1 + data[1] % screen_columns;

    ScriptedBackend backend;
    for (std::size_t i = 2; i < size; ++i) {
        if (data[i] != 0) {
            backend.key(keys::ch(static_cast<char>(data[i])));
        } else if (i + 1 < size) {
            backend.key(keys::sc(data[++i]));
        }
    }
    Console console(backend);
    TextScreen& screen = console.screen();
    screen.open_screen();
    screen.set_view_rows(view.top, view.bottom);
    const bool marked = row != view.top && row != screen_rows;
    const int line_attribute = screen.color();
    const int marker_attribute = (line_attribute + 1) % 16;
    if (marked) {  // scrolls away if anything scrolls
        screen.set_color(marker_attribute);
        screen.put_text(std::string(screen_columns, '#'));
        screen.set_color(line_attribute);
    }
    screen.locate(row, column);

    std::string line;
    try {
        line = edit_line(console);
    } catch (const ProgramBreak&) {
        if (!console.queue().empty()) __builtin_trap();
        return 0;
    } catch (const noimd::RunFailure&) {
        if (backend.events_left() || !console.queue().empty()) __builtin_trap();
        return 0;
    }
    if (line.size() > line_limit) __builtin_trap();

    if (!marked) return 0;
    for (int c = 1; c <= screen_columns; ++c) {
        const Cell& cell = screen.cell(view.top, c);
        if (cell.code != '#' || cell.attribute != marker_attribute) return 0;
    }
    int r = row, c = column;
    for (std::size_t k = 0;; ++k) {
        const std::uint8_t expected = k < line.size() ? static_cast<std::uint8_t>(line[k]) : ' ';
        if (screen.cell(r, c).code != expected) __builtin_trap();
        if (++c > screen_columns) {
            c = 1;
            if (++r > view.bottom) break;
        }
    }
    return 0;
}
