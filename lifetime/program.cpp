#include "lifetime/program.h"

#include <optional>
#include <utility>

#include "calc/panels.h"
#include "console/printable.h"
#include "failure/run_failure.h"
#include "store/lineup_file.h"
#include "store/save_session.h"
#include "store/saved_values_file.h"
#include "lineup/lineup_file_form.h"
#include "lineup/lineup_page.h"
#include "mainscreen/main_screen.h"
#include "mainscreen/navigation.h"

namespace noimd {

int run_program(console::ConsoleBackend& backend, const std::string& data_path, std::string* closing_line) {
    if (closing_line != nullptr) closing_line->clear();
    console::Console console(backend);
    SavedValues values;
    calc::DerivedResults derived;
    calc::PanelContext context{console, values, derived};

    // A missing or short file leaves the remaining values at 0.0 without a
    // word; a file that could not be read, or only in part, says so.
    int fields_read = 0;
    std::string notice = load_values(values, data_path, &fields_read);
    calc::note_loaded(derived, values, fields_read);
    // The lineup file beside the values file; its own problems show on the
    // lineup page, never here.
    lineup::LineupState lineup_state;
    const std::optional<std::string> lineup_path = lineup::lineup_path_for(data_path);
    if (lineup_path) load_lineup(lineup_state, *lineup_path);
    // Notices name files in UTF-8; the screen shows them in its own characters.
    lineup_state.file_notice = console::screen_codes_of(lineup_state.file_notice);
    lineup_state.unsaved_notice = console::screen_codes_of(lineup_state.unsaved_notice);
    const mainscreen::PageRunner lineup_page = [&] { return lineup::run_lineup_page(context, lineup_state); };

    // Every rebuild, the first one and each recovery, starts here. The loop
    // (not recursion) keeps the stack flat however many failures a session has.
    for (;;) {
        try {
            console.screen().open_screen();
            mainscreen::reinit_screen(console.screen(), values);
            mainscreen::run_navigation(context, lineup_page, console::screen_codes_of(std::exchange(notice, {})));
            // A failed save leaves the values only in memory: say so on the
            // key bar row, and how out, then rebuild at the menu level.
            bool lineup_left = false;
            if (const std::optional<SaveFailure> failed =
                    save_values_then_lineup(values, data_path, &lineup_state, &lineup_left)) {
                notice = save_failure_notice(failed->path, failed->reason);
                console.hide_cursor_mark();
                continue;
            }
            // A lineup file that was not read is left as it is; the values
            // are saved and F7 ends as ever.
            if (lineup_left && lineup_path && closing_line != nullptr) {
                *closing_line =
                    console::printable(*lineup_path) + " was not saved, so as not to replace what could not be read";
            }
            return 0;
        } catch (const mainscreen::PanelFailure& failure) {
            // The recovery as for every failure, then the reason on the key
            // bar row until the next key.
            console.hide_cursor_mark();
            notice = failure.what();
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
