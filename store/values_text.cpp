/*
 * Joins the number texts in index order, with commas between them and none at the end.
 */
#include "store/values_text.h"

namespace noimd {

std::string write_form(const SavedValues& values) {
    std::string line;
    for (int i = 0; i < SavedValues::count; ++i) {
        if (i > 0) line += ',';
        line += number_text(values.at(i));
    }
    return line + "\r\n";
}

}  // namespace noimd
