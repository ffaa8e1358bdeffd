#include "console/number_template.h"

namespace noimd::console {

std::string format_using(std::string_view number_template, float) { return std::string(number_template); }

void print_using(TextScreen& screen, std::string_view number_template, float value) {
    screen.put_text(format_using(number_template, value));
    screen.new_line();
}

}  // namespace noimd::console
