#include "console/line_editor.h"

#include "lifetime/run_failure.h"

namespace noimd::console {

std::string edit_line(Console& console) {
    std::string text;
    for (;;) {
        KeyString key;
        try {
            key = console.next_key();
        } catch (const InputEnded&) {
            throw RunFailure("edit_line: input ended");
        }
        if (key == "\r") return text;
        if (key.size() == 1) {
            text += key;
            console.screen().put_char(static_cast<std::uint8_t>(key[0]));
        }
    }
}

}  // namespace noimd::console
