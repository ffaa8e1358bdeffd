#include "lifetime/program.h"

#include <optional>

#include "calc/panels.h"
#include "failure/run_failure.h"
#include "lifetime/lineup_file.h"
#include "lifetime/saved_values_file.h"
#include "lineup/lineup_file_form.h"
#include "lineup/lineup_page.h"
#include "mainscreen/main_screen.h"
#include "mainscreen/navigation.h"

namespace noimd {

int run_program(console::ConsoleBackend& backend, const std::string& data_path) {
    console::Console console(backend);
    SavedValues values;
    calc::DerivedResults derived;
    calc::PanelContext context{console, values, derived};

    // A missing or short file leaves the remaining values at 0.0.
    load_values(values, data_path);
    // The lineup file beside the values file; its own problems show on the
    // lineup page, never here.
    lineup::LineupState lineup_state;
    const std::optional<std::string> lineup_path = lineup::lineup_path_for(data_path);
    if (lineup_path) load_lineup(lineup_state, *lineup_path);
    const mainscreen::PageRunner lineup_page = [&] {
        return lineup::run_lineup_page(context, lineup_state) == lineup::PageExit::Exit
                   ? mainscreen::PageEnd::Exit
                   : mainscreen::PageEnd::Back;
    };

    // Every rebuild, the first one and each recovery, starts here. The loop
    // (not recursion) keeps the stack flat however many failures a session has.
    for (;;) {
        try {
            console.screen().open_screen();
            mainscreen::reinit_screen(console.screen(), values);
            mainscreen::run_navigation(context, lineup_page);
            save_values(values, data_path);
            if (lineup_path) save_lineup(lineup_state, *lineup_path);
            return 0;
        } catch (const RunFailure&) {
            console.hide_cursor_mark();
        } catch (const console::InputEnded&) {
            return 0;
        } catch (const console::ProgramBreak&) {
            return 0;
        }
    }
}

}  // namespace noimd
