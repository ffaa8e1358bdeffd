#include "cli/print_run.h"

#include <algorithm>

#include "calc/panel_fields.h"
#include "calc/panel_table.h"
#include "console/console.h"
#include "failure/run_failure.h"
#include "mainscreen/main_screen.h"
#include "mainscreen/nav_marks.h"

namespace noimd {

namespace {

// The panels draw through a console; this one has nothing behind it, since
// no key is ever asked for and nothing is shown while the run lasts.
class NoBackend : public console::ConsoleBackend {
public:
    void present(const console::TextScreen&, const console::CursorMark&) override {}
    bool await_keys(console::KeyQueue&) override { return false; }
    bool await_key_down(console::KeyQueue&) override { return false; }
    void bell() override {}
};

void note_failure(PrintRun& run, Calculation calculation, const RunFailure& failure) {
    if (!run.failed(calculation)) run.failures.push_back({calculation, failure.what()});
}

// The store and the follow-ups of the entry that takes this input: as on
// the panel, a failed conversion leaves the typed value stored.
void apply(PrintRun& run, const Assignment& assignment) {
    try {
        calc::apply_typed_input(run.values, run.derived, assignment.input, assignment.value);
    } catch (const RunFailure& failure) {
        // Only NF and T have follow-ups that can fail.
        note_failure(run, Calculation::noise, failure);
    }
}

}  // namespace

const char* calculation_name(Calculation calculation) {
    return calc::panels[static_cast<std::size_t>(calculation)].report_name;
}

bool PrintRun::failed(Calculation calculation) const {
    return std::any_of(failures.begin(), failures.end(),
                       [&](const CalculationFailure& f) { return f.calculation == calculation; });
}

PrintRun run_print(const SavedValues& values, const std::vector<Assignment>& assignments, int fields_read,
                   const std::string& stand_in_origin) {
    PrintRun run;
    run.values = values;
    run.stand_in_origin = stand_in_origin;
    calc::note_loaded(run.derived, run.values, fields_read);
    for (const Assignment& assignment : assignments) apply(run, assignment);

    NoBackend backend;
    console::Console console(backend);
    console::TextScreen& screen = console.screen();
    screen.open_screen();
    mainscreen::reinit_screen(screen, run.values);
    mainscreen::draw_marks(screen, mainscreen::NavState::Menu);

    calc::PanelContext context{console, run.values, run.derived};
    for (const calc::Panel& panel : calc::panels) {
        const auto calculation = static_cast<Calculation>(&panel - calc::panels.data());
        if (run.failed(calculation)) continue;
        const console::TextScreen before = screen;
        try {
            panel.recompute(context);
        } catch (const RunFailure& failure) {
            // Whatever the failed recomputation drew goes again; the stores
            // it made stay, as after a failure on screen.
            screen = before;
            note_failure(run, calculation, failure);
        }
    }
    std::sort(run.failures.begin(), run.failures.end(),
              [](const CalculationFailure& a, const CalculationFailure& b) { return a.calculation < b.calculation; });
    run.screen = screen;
    return run;
}

LineupRun run_lineup(const lineup::LineupState& loaded, float B, lineup::View view) {
    LineupRun run;
    run.stages = loaded.stages;
    run.settings = loaded.settings;
    run.figures = lineup::lineup_figures(run.stages, run.settings, B);
    run.page.open_screen();
    lineup::draw_loaded_lineup(run.page, loaded, B, view);
    return run;
}

}  // namespace noimd
