#include "mainscreen/navigation.h"

namespace noimd::mainscreen {

void run_navigation(calc::PanelContext& context) {
    for (;;) {
        console::KeyString key = context.console.next_key();
        if (console::key_is(key, console::KEY_F7)) return;
    }
}

}  // namespace noimd::mainscreen
