// Which key does what at the menu level and in the three panels, seen from
// the marks on rows 2 and 5, and which panel action a key runs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "calc/panels.h"
#include "console/console.h"
#include "testsupport/scripted_backend.h"
#include "testsupport/screen_state.h"
#include "mainscreen/key_rules.h"
#include "mainscreen/main_screen.h"
#include "mainscreen/navigation.h"

namespace noimd::mainscreen {
namespace {

using console::KeyPress;
using console::PageEnd;
using console::TextScreen;
namespace keys = console::keys;

// One key-down event; an empty one is a modifier pressed alone.
using Step = std::optional<KeyPress>;
// Passed in a step list, this empty optional makes navigate() call backend.modifier() instead of
// queueing a key. The cases that wake a blanked screen need it, because there a modifier alone
// counts as an event while no key reaches the menu.
const Step Mod = std::nullopt;

Step ch(char c) { return keys::ch(c); }
// A key without a character whose scan code is the code of `c`.
Step nul(char c) { return keys::sc(static_cast<std::uint8_t>(c)); }

using testsupport::screen_state;

// Thrown by the stand-in for the lineup page when the navigation opens it.
struct PageOpened {};

// Starts at the menu level of a fresh main screen, plays the steps and tells
// where the navigation waits when the script runs out, "Ended" when it
// returned (F7: the caller saves and ends), or "Lineup" when it opened the
// lineup page.
std::string navigate(const std::vector<Step>& steps) {
    // The backend is declared before the console built on it, so it is destroyed after it, and it
    // is still alive in the catch blocks where the last shown screen is read. Each call builds its
    // own set of objects, so no case sees the state of another.
    console::ScriptedBackend backend;
    for (const Step& step : steps) {
        // The test is for a value being present, not for what the key is. Both kinds of step go
        // into one script, so their order is kept.
        if (step) backend.key(*step);
        else backend.modifier();
    }
    console::Console console(backend);
    SavedValues values;
    calc::DerivedResults derived;
    calc::PanelContext context{console, values, derived};
    // The screen is opened and drawn before the navigation starts. The result is judged from what
    // stands on the screen, so a run with no steps still needs the menu drawn to report "Menu".
    console.screen().open_screen();
    reinit_screen(console.screen(), values);
    try {
        // The return type has to be written out: a body that only throws would be deduced to
        // return void, which does not fit a page that reports a PageEnd. Throwing also stops the
        // run at the moment the page opens, so steps after that are not played.
        run_navigation(context, []() -> PageEnd { throw PageOpened{}; });
        return "Ended";
    } catch (const console::InputEnded&) {
        // The state is read back from the marks on the screen, not asked of the navigation, so a
        // case also fails when the state is right but the marks are not.
        return screen_state(backend.shown());
    } catch (const PageOpened&) {
        return "Lineup";
    }
}

struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* expected;
};

TEST(Navigation, KeysMoveBetweenMenuAndPanels) {
    // Several letters pair with a two-byte key whose second byte is the letter's character code:
    // 'H' is 72 as in Up, 'P' is 80 as in Down, '<' is 60 as in F2. The reverse does not hold: a
    // zero byte followed by '1' is not "1". Cases often end with a key that tells levels apart:
    // after "1" and Enter, 'K' leads to Panel3 only if panel 1 is still reading, since Left is
    // ignored at the menu.
    const Case cases[] = {
        {"no key: the menu level", {}, "Menu"},
        {"Tab at the menu opens panel 1", {keys::Tab}, "Panel1"},
        {"Down at the menu opens panel 2", {keys::Down}, "Panel2"},
        {"P acts as Down", {ch('P')}, "Panel2"},
        {"1", {ch('1')}, "Panel1"},
        {"2", {ch('2')}, "Panel2"},
        {"3", {ch('3')}, "Panel3"},
        {"Up ignored at the menu", {keys::Up}, "Menu"},
        {"Right ignored at the menu", {keys::Right}, "Menu"},
        {"Left ignored at the menu", {keys::Left}, "Menu"},
        {"space ignored at the menu", {keys::Space}, "Menu"},
        {"Esc ignored at the menu", {keys::Esc}, "Menu"},
        {"Enter ignored at the menu", {keys::Enter}, "Menu"},
        {"4 opens the lineup page", {ch('4')}, "Lineup"},
        {"F2 opens the lineup page", {nul('<')}, "Lineup"},
        {"< acts as F2", {ch('<')}, "Lineup"},
        {"F2 from panel 1", {ch('1'), nul('<')}, "Lineup"},
        {"F2 from panel 2", {ch('2'), nul('<')}, "Lineup"},
        {"< from panel 3", {ch('3'), ch('<')}, "Lineup"},
        {"4 in panel 2 opens nothing", {ch('2'), ch('4')}, "Panel2"},
        {"a two-byte key ending in \"4\" is no \"4\"", {nul('4')}, "Menu"},
        {"ignored keys leave the loop reading", {keys::Up, keys::Right, keys::Esc, keys::Enter, ch('3')}, "Panel3"},
        {"a two-byte key ending in \"1\" is no \"1\"", {nul('1')}, "Menu"},
        {"a two-byte key ending in space is no space", {ch('2'), nul(' ')}, "Panel2"},
        {"Right cycles 1 2", {ch('1'), keys::Right}, "Panel2"},
        {"Right cycles 2 3", {ch('1'), keys::Right, keys::Right}, "Panel3"},
        {"Right cycles 3 1", {ch('3'), keys::Right}, "Panel1"},
        {"M acts as Right", {ch('1'), ch('M')}, "Panel2"},
        {"Tab from panel 2", {ch('2'), keys::Tab}, "Panel3"},
        {"Tab from panel 3", {ch('3'), keys::Tab}, "Panel1"},
        {"Left from panel 1 goes to panel 3", {ch('1'), keys::Left}, "Panel3"},
        {"K acts as Left", {ch('1'), ch('K')}, "Panel3"},
        {"Left from panel 3", {ch('3'), keys::Left}, "Panel2"},
        {"Left from panel 2", {ch('2'), keys::Left}, "Panel1"},
        {"space back to the menu", {ch('1'), keys::Space}, "Menu"},
        {"Esc back to the menu", {ch('2'), keys::Esc}, "Menu"},
        {"space from panel 3", {ch('3'), keys::Space}, "Menu"},
        {"a does nothing at the menu", {ch('a')}, "Menu"},
        {"a does nothing in panel 1", {ch('1'), ch('a')}, "Panel1"},
        {"a does nothing in panel 2", {ch('2'), ch('a')}, "Panel2"},
        {"a does nothing in panel 3", {ch('3'), ch('a')}, "Panel3"},
        {"Up and Down do nothing in panel 3", {ch('3'), keys::Up, keys::Down, ch('H'), ch('P')}, "Panel3"},
        {"after a panel action the same panel reads on", {ch('1'), keys::Enter, ch('K')}, "Panel3"},
        {"after IM steps panel 1 reads on", {ch('1'), ch('P'), ch('H'), keys::Down, keys::Up, keys::Right}, "Panel2"},
        {"F7 ends at the menu", {keys::F7}, "Ended"},
        {"A ends at the menu", {ch('A')}, "Ended"},
        {"A ends in panel 1", {ch('1'), ch('A')}, "Ended"},
        {"A ends in panel 2", {ch('2'), ch('A')}, "Ended"},
        {"A ends in panel 3", {ch('3'), ch('A')}, "Ended"},
        {"F7 ends in panel 3", {ch('3'), keys::F7}, "Ended"},
        {"; opens the pages, back at the menu", {ch(';'), keys::Esc}, "Menu"},
        {"F1 from panel 2 comes back at the menu", {ch('2'), keys::F1, keys::Esc}, "Menu"},
        {"; from panel 3 comes back at the menu", {ch('3'), ch(';'), keys::Space, keys::Esc}, "Menu"},
        {"F7 in the pages only leaves them", {ch('1'), keys::F1, keys::F7, ch('3')}, "Panel3"},
        {"the pages swallow panel keys", {keys::F1, ch('2'), keys::Esc}, "Menu"},
        {"Ctrl+U, then 1 wakes and opens panel 1", {keys::CtrlU, ch('1')}, "Panel1"},
        {"Ctrl+U, then F7 wakes and ends", {keys::CtrlU, keys::F7}, "Ended"},
        {"Ctrl+U, then Ctrl+U blanks again, 3 wakes", {keys::CtrlU, keys::CtrlU, ch('3')}, "Panel3"},
        {"Alt+Y from panel 2 comes back at the menu", {ch('2'), keys::AltY, ch('x')}, "Menu"},
        {"Ctrl+U from panel 3, a modifier wakes", {ch('3'), keys::CtrlU, Mod}, "Menu"},
        {"after a modifier wake the menu reads on", {ch('1'), keys::CtrlU, Mod, ch('2')}, "Panel2"},
    };
    for (const Case& c : cases) {
        // EXPECT_EQ lets the loop go on after a failure, so the trace is what tells which case
        // failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(navigate(c.steps), c.expected);
    }
}

TEST(Navigation, MarksUseAttributeSevenAndReplaceEachOther) {
    console::ScriptedBackend backend;
    // "1" opens panel 1 and "M" moves right to panel 2, so two marks are drawn in turn before the
    // script runs out.
    backend.text("1M");
    console::Console console(backend);
    SavedValues values;
    calc::DerivedResults derived;
    calc::PanelContext context{console, values, derived};
    console.screen().open_screen();
    reinit_screen(console.screen(), values);
    EXPECT_THROW(run_navigation(context), console::InputEnded);
    // The row-5 blanks are drawn too, so all of row 5 is in attribute 7.
    const TextScreen& screen = backend.shown();
    EXPECT_EQ(screen.row_attributes(5), std::string(80, '7'));
    // substr counts from 0, so this covers columns 25 to 53 of row 2.
    EXPECT_EQ(screen.row_attributes(2).substr(24, 29), std::string(29, '7'));
    EXPECT_EQ(screen_state(screen), "Panel2");
}

// Leaving the lineup page: Back redraws the main screen at the menu level,
// with the input values and no result line; Exit ends as F7 does. Without a
// page F2 does nothing.
TEST(Navigation, BackFromTheLineupPage) {
    console::ScriptedBackend backend;
    // Panel 2 is opened, Enter recomputes and draws Pn, F2 (scan code 60) opens the page, and "3"
    // is left to be read once the page has returned.
    backend.text("2").key(keys::Enter).key(console::keys::sc(60)).text("3");
    console::Console console(backend);
    SavedValues values;
    // With B at 0 the noise floor would take the logarithm of zero, and Enter would leave no
    // result line for the page to remove.
    values.B = 1.0f;
    calc::DerivedResults derived;
    calc::PanelContext context{console, values, derived};
    console.screen().open_screen();
    reinit_screen(console.screen(), values);
    int opened = 0;
    const PageRunner page = [&] {
        ++opened;
        // Clearing makes the later checks mean something: whatever is found on row 6 afterwards
        // must have been redrawn after the page, not left over from before.
        console.screen().clear_screen();
        return PageEnd::Back;
    };
    // The navigation must read on after Back until the script is used up. A plain return here
    // would mean that Back had ended it.
    EXPECT_THROW(run_navigation(context, page), console::InputEnded);
    EXPECT_EQ(opened, 1);
    const TextScreen& screen = backend.shown();
    EXPECT_EQ(screen_state(screen), "Panel3") << "the menu level reads on after the page";
    EXPECT_EQ(screen.row_text(6).substr(30, 20), "1. B   =   1.000 kHz");
    EXPECT_EQ(screen.row_text(14), std::string(80, ' ')) << "Pn was drawn before the page, not after";

    console::ScriptedBackend ending;
    ending.key(console::keys::sc(60));
    console::Console console2(ending);
    calc::PanelContext context2{console2, values, derived};
    console2.screen().open_screen();
    reinit_screen(console2.screen(), values);
    // The script is empty after F2, so one more read would throw InputEnded. Not throwing shows
    // that Exit returns without waiting for another key.
    EXPECT_NO_THROW(run_navigation(context2, [] { return PageEnd::Exit; }));

    console::ScriptedBackend none;
    // These are the three keys that open the page at the menu level: F2, "<" and "4". All are
    // played in one run without a page, and the menu must still be reading after them.
    none.key(console::keys::sc(60)).text("<4");
    console::Console console3(none);
    calc::PanelContext context3{console3, values, derived};
    console3.screen().open_screen();
    reinit_screen(console3.screen(), values);
    EXPECT_THROW(run_navigation(context3), console::InputEnded);
    EXPECT_EQ(screen_state(none.shown()), "Menu");
}

// What a key runs in a panel. The first matching rule decides, so "M" is
// Right and not the IM entry, and "P" and "H" step IM.
TEST(Navigation, PanelKeysRunTheirActions) {
    // The defaults are what a rule must hold in the fields its reaction does not use: no action,
    // no step and a delta of 0. The helpers below therefore fill in only the fields that matter.
    struct Expected {
        Reaction reaction;
        NavState target = NavState::Menu;
        PanelActionFunction action = nullptr;
        PanelStepFunction step = nullptr;
        float delta = 0.0f;
    };
    // Menu is only a filler here and in the step helper, needed to reach the later members by
    // position. The target is compared for Enter rules alone.
    auto run = [](PanelActionFunction action) { return Expected{Reaction::PanelAction, NavState::Menu, action}; };
    auto step = [](PanelStepFunction function, float delta) {
        return Expected{Reaction::PanelStep, NavState::Menu, nullptr, function, delta};
    };
    auto enter = [](NavState target) { return Expected{Reaction::Enter, target}; };
    struct ActionCase {
        NavState state;
        console::KeyString key;
        // Empty means that no rule may match the key in that state.
        std::optional<Expected> expected;
    };
    using enum NavState;
    // The braces matter: they build two characters, a zero byte and the scan code. With
    // parentheses the same arguments would mean zero copies of a character, an empty string.
    const std::string enter_key = "\r", up = std::string{'\0', 72}, down = std::string{'\0', 80};
    // Case counts: in panel 1 "i" enters Pi but "I" matches nothing, and "m" enters IM while "M"
    // goes to panel 2. The same key may also differ by panel, as "n" runs the NF entry in panel 2
    // and the NF2 entry in panel 3.
    const ActionCase cases[] = {
        {Panel1, "1", run(calc::imd_enter_pi)},     {Panel1, "i", run(calc::imd_enter_pi)},
        {Panel1, "2", run(calc::imd_enter_im)},     {Panel1, "m", run(calc::imd_enter_im)},
        {Panel1, "M", enter(Panel2)},               {Panel1, "3", run(calc::imd_enter_gain)},
        {Panel1, "g", run(calc::imd_enter_gain)},   {Panel1, "4", run(calc::imd_enter_pix)},
        {Panel1, "x", run(calc::imd_enter_pix)},    {Panel1, enter_key, run(calc::imd_recompute)},
        {Panel1, down, step(calc::imd_step_im, -1.0f)}, {Panel1, "P", step(calc::imd_step_im, -1.0f)},
        {Panel1, up, step(calc::imd_step_im, 1.0f)},    {Panel1, "H", step(calc::imd_step_im, 1.0f)},
        {Panel1, "I", std::nullopt},                {Panel1, "5", std::nullopt},
        {Panel1, "b", std::nullopt},                {Panel1, std::string{'\0', '1'}, std::nullopt},
        {Panel2, "1", run(calc::noise_enter_b)},    {Panel2, "b", run(calc::noise_enter_b)},
        {Panel2, "2", run(calc::noise_enter_nf)},   {Panel2, "n", run(calc::noise_enter_nf)},
        {Panel2, "3", run(calc::noise_enter_t)},    {Panel2, "t", run(calc::noise_enter_t)},
        {Panel2, enter_key, run(calc::noise_recompute)},
        {Panel2, "P", step(calc::noise_step_nf, -1.0f)}, {Panel2, up, step(calc::noise_step_nf, 1.0f)},
        {Panel2, "4", std::nullopt},                {Panel2, "x", std::nullopt},
        {Panel3, "1", run(calc::yratio_enter_poff)}, {Panel3, "2", run(calc::yratio_enter_pon)},
        {Panel3, "3", run(calc::yratio_enter_enr)},  {Panel3, "e", run(calc::yratio_enter_enr)},
        {Panel3, "4", run(calc::yratio_enter_nf2)},  {Panel3, "n", run(calc::yratio_enter_nf2)},
        {Panel3, "5", run(calc::yratio_enter_g1)},   {Panel3, "g", run(calc::yratio_enter_g1)},
        {Panel3, enter_key, run(calc::yratio_recompute)},
        {Panel3, up, std::nullopt},                 {Panel3, "P", std::nullopt},
        {Panel3, "i", std::nullopt},                {Panel3, "b", std::nullopt},
        {Menu, enter_key, std::nullopt},            {Menu, "i", std::nullopt},
    };
    for (const ActionCase& c : cases) {
        // The byte count tells a two-byte key from the plain character, as the leading zero byte
        // is hard to see in the message.
        SCOPED_TRACE("state " + std::to_string(static_cast<int>(c.state)) + ", key \"" + c.key + "\" (" +
                     std::to_string(c.key.size()) + " bytes)");
        // The rule table is asked directly, without a console, so no action runs and only the
        // choice of rule is checked.
        const KeyRule* rule = first_match(c.state, c.key);
        if (!c.expected) {
            EXPECT_EQ(rule, nullptr);
            // The checks below dereference the expected value, which is empty in this case.
            continue;
        }
        // ASSERT and not EXPECT, because the rule is dereferenced next. A failure here leaves the
        // whole test, so later cases are not tried.
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(rule->reaction, c.expected->reaction);
        if (c.expected->reaction == Reaction::Enter) {
            EXPECT_EQ(rule->target, c.expected->target);
        }
        // Function pointers are compared, so another function with the same effect would not pass.
        // For a step rule this also requires that no action is set.
        EXPECT_EQ(rule->action, c.expected->action);
        EXPECT_EQ(rule->step, c.expected->step);
        // Exact comparison is sound because -1, 0 and 1 are exact in float.
        EXPECT_EQ(rule->delta, c.expected->delta);
    }
}

}  // namespace
}  // namespace noimd::mainscreen
