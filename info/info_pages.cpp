#include "info/info_pages.h"

#include "info/info_text.h"

namespace noimd::info {

namespace {

// Drawn in whatever attribute the caller uses; the viewport stays as it is
// (the longest page ends on row 27, so rows 1 to 28 never scroll).
void show_page(console::TextScreen& screen, int number) {
    screen.clear_screen();
    screen.locate(2, 1);
    for (std::string_view line : page_lines(number)) screen.print_line(line);
}

}  // namespace

void show_info_pages(console::Console& console) {
    console::TextScreen& screen = console.screen();
    int page = 1;
    show_page(screen, page);
    for (;;) {
        // The viewer's own key: the main screen's last key is not touched.
        const console::KeyString key = console.next_key();
        if (console::key_is(key, console::KEY_F7) || console::key_is(key, console::KEY_ESC)) break;
        if (console::key_is(key, console::KEY_PGDN) || key == " ") {
            page = page == page_count ? 1 : page + 1;
            show_page(screen, page);
        }
    }
    screen.clear_screen();
}

}  // namespace noimd::info
