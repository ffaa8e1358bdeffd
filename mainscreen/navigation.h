#pragma once
// The menu level and the three panels: which key does what, and the marks on
// rows 2 and 5 that show the active panel.
#include <functional>
#include <string_view>

#include "calc/panels.h"
#include "console/page_frame.h"

namespace noimd::mainscreen {

enum class NavState { Menu, Panel1, Panel2, Panel3 };

// A full page of its own that F2 opens (the lineup page): it runs its own key
// loop and tells how it was left. Back: the main screen is redrawn at the
// menu level. Exit: as F7 here.
using PageRunner = std::function<console::PageEnd()>;

// Runs the key loops from the menu level of a freshly drawn main screen and
// returns when F7 (or "A") is pressed; the caller saves and ends. Without a
// page, F2 does nothing. Lets RunFailure, console::InputEnded and
// console::ProgramBreak through. A `notice` stands on the key bar row until
// the next key, which puts the key bar back and then acts as usual.
void run_navigation(calc::PanelContext& context, const PageRunner& page = {},
                    std::string_view notice = {});

}  // namespace noimd::mainscreen
