#pragma once
// The menu level and the three panels: which key does what, and the marks on
// rows 2 and 5 that show the active panel.
#include <functional>
#include <string>
#include <string_view>

#include "calc/panel_table.h"
#include "calc/panels.h"
#include "console/page_frame.h"
#include "failure/run_failure.h"

namespace noimd::mainscreen {

// The panel states follow the panel table's order.
enum class NavState { Menu, Panel1, Panel2, Panel3 };

// The panel of a panel state, nullptr at the menu level.
constexpr const calc::Panel* panel_of(NavState state) {
    if (state == NavState::Menu) return nullptr;
    return &calc::panels[static_cast<std::size_t>(state) - static_cast<std::size_t>(NavState::Panel1)];
}
// The state of a panel of the table.
constexpr NavState state_of(const calc::Panel& panel) {
    return static_cast<NavState>(static_cast<int>(NavState::Panel1) + (&panel - calc::panels.data()));
}

// A full page of its own that F2 opens (the lineup page): it runs its own key
// loop and tells how it was left. Back: the main screen is redrawn at the
// menu level. Exit: as F7 here.
using PageRunner = std::function<console::PageEnd()>;

// A panel action whose calculation failed: raised by the navigation in place
// of the CalculationError, so that the recovery runs as for every failure;
// its text is the notice to show on the key bar row afterwards.
class PanelFailure : public RunFailure {
public:
    explicit PanelFailure(const std::string& notice) : RunFailure(notice.c_str()) {}
};

// "Noise floor: B must be above 0 kHz": the panel's heading and the reason,
// in at most 80 columns.
std::string failure_notice(NavState panel, std::string_view reason);

// Runs the key loops from the menu level of a freshly drawn main screen and
// returns when F7 (or "A") is pressed; the caller saves and ends. Without a
// page, F2 does nothing. Lets RunFailure, console::InputEnded and
// console::ProgramBreak through; a failed calculation in a panel action
// comes out as PanelFailure. A `notice` stands on the key bar row until
// the next key, which puts the key bar back and then acts as usual.
void run_navigation(calc::PanelContext& context, const PageRunner& page = {},
                    std::string_view notice = {});

}  // namespace noimd::mainscreen
