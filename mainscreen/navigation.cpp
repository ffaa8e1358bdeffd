#include "mainscreen/navigation.h"

#include "info/blank_screen.h"
#include "info/info_pages.h"
#include "mainscreen/key_rules.h"
#include "mainscreen/main_screen.h"
#include "mainscreen/nav_marks.h"

namespace noimd::mainscreen {

namespace {

// Runs one panel action; a calculation that fails leaves as PanelFailure,
// with everything the action stored before it kept.
template <typename Action>
void run_panel_action(NavState panel, Action action) {
    try {
        action();
    } catch (const CalculationError& failure) {
        throw PanelFailure(failure_notice(panel, failure.what()));
    }
}

}  // namespace

std::string failure_notice(NavState panel, std::string_view reason) {
    const calc::Panel* shown = panel_of(panel);
    std::string notice(shown != nullptr ? shown->notice_name : std::string_view());
    notice += ": ";
    notice += reason;
    // One row, never wrapped.
    if (notice.size() > console::screen_columns) notice.resize(console::screen_columns);
    return notice;
}

void run_navigation(calc::PanelContext& context, const PageRunner& page, std::string_view notice) {
    console::Console& console = context.console;
    console::TextScreen& screen = console.screen();

    // Entering a state is a change of this variable, never a call: however
    // long the session, the stack stays as it is.
    NavState state = NavState::Menu;
    draw_marks(screen, state);
    if (!notice.empty()) show_notice(screen, notice);
    for (;;) {
        // next_key blocks while nothing is queued; with nothing queued the
        // empty key would match no rule anyway.
        const console::KeyString key = console.next_key();
        if (!notice.empty()) {
            draw_key_bar(screen);
            notice = {};
        }
        const KeyRule* rule = first_match(state, key);
        if (rule == nullptr) continue;

        switch (rule->reaction) {
            case Reaction::Exit:
                return;
            case Reaction::PanelAction:
                // The action draws what it changes; the marks stay as they are.
                run_panel_action(state, [&] { rule->action(context); });
                continue;
            case Reaction::PanelStep:
                run_panel_action(state, [&] { rule->step(context, rule->delta); });
                continue;
            case Reaction::Enter:
                state = rule->target;
                break;
            case Reaction::Page:
                if (!page) continue;
                if (page() == console::PageEnd::Exit) return;
                redraw_screen(screen, context.values);
                state = NavState::Menu;
                break;
            case Reaction::InfoPages:
                info::show_info_pages(console);
                redraw_screen(screen, context.values);
                state = NavState::Menu;
                break;
            case Reaction::Blank:
                info::blank_screen(console);
                reinit_screen(screen, context.values);
                state = NavState::Menu;
                break;
        }
        draw_marks(screen, state);
    }
}

}  // namespace noimd::mainscreen
