#include "lifetime/program.h"

#include <utility>

#include "calc/panels.h"
#include "failure/run_failure.h"
#include "lifetime/saved_values_file.h"
#include "mainscreen/main_screen.h"
#include "mainscreen/navigation.h"

namespace noimd {

int run_program(console::ConsoleBackend& backend, const std::string& data_path) {
    console::Console console(backend);
    SavedValues values;
    calc::DerivedResults derived;
    calc::PanelContext context{console, values, derived};

    // A missing or short file leaves the remaining values at 0.0 without a
    // word; a file that could not be read, or only in part, says so.
    std::string notice = load_values(values, data_path);

    // Every rebuild, the first one and each recovery, starts here. The loop
    // (not recursion) keeps the stack flat however many failures a session has.
    for (;;) {
        try {
            console.screen().open_screen();
            mainscreen::reinit_screen(console.screen(), values);
            mainscreen::run_navigation(context, std::exchange(notice, {}));
            try {
                save_values(values, data_path);
                return 0;
            } catch (const RunFailure& failure) {
                // The values are still only in memory: say so, and how out.
                notice = save_failure_notice(data_path, failure.what());
                throw;
            }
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
