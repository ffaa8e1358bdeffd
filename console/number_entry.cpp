#include "console/number_entry.h"

#include "console/line_editor.h"

namespace noimd::console {

ParsedNumber parse_number(std::string_view) { return {true, 0.0f, Rejection::plain}; }

float prompt_number(Console& console, std::string_view prompt) {
    console.screen().put_text(prompt);
    console.screen().put_text("? ");
    std::string line = edit_line(console);
    console.screen().new_line();
    return parse_number(line).value;
}

}  // namespace noimd::console
