/*
 * Turns a rejection from the number reader into a one-line refusal that leads with the quoted
 * argument; a rejection without wording of its own ends as "not a number".
 */
#include "cli/number_argument.h"

#include "console/printable.h"

namespace noimd {

std::string number_refusal(std::string_view given, console::Rejection rejection) {
    switch (rejection) {
        case console::Rejection::overflow: return console::quoted(given) + ": the number overflows";
        case console::Rejection::type_mismatch: return console::quoted(given) + ": the number does not fit its type mark";
        case console::Rejection::plain: break;
    }
    return console::quoted(given) + ": not a number";
}

}  // namespace noimd
