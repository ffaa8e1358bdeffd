// The lineup page's key loop: choosing a field, editing it on the prompt row,
// adding and removing stages, and the chain's NF into panel 2.
#include "lineup/lineup_page.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>

#include "calc/formulas/lineup_cascade.h"
#include "calc/panel_fields.h"
#include "console/keys.h"
#include "console/line_editor.h"
#include "console/number_entry.h"
#include "console/number_template.h"
#include "console/program_palette.h"
#include "failure/run_failure.h"
#include "info/blank_screen.h"
#include "info/lineup_help.h"
#include "lineup/lineup_layout.h"

namespace noimd::lineup {

namespace {

using console::key_is;
using console::KeyString;

// Ins and Del; under the last-byte rule "R" and "S" are their one-byte forms.
constexpr int key_ins = console::KEY_INS;
constexpr int key_del = console::KEY_DEL;

// What blanking leaves must be undone as the main screen's re-initialisation
// does: a cleared screen and the four palette entries of the program.
void reinit_palette(console::TextScreen& screen) { console::clear_with_program_palette(screen); }

// The fields of a row in their order, going round at either end.
template <typename T, std::size_t N>
T step_in(const T (&order)[N], T now, int by) {
    for (std::size_t i = 0; i < N; ++i) {
        if (order[i] == now) return order[(i + N + static_cast<std::size_t>(by + static_cast<int>(N))) % N];
    }
    return order[0];
}
constexpr Field field_order[] = {Field::Name, Field::G, Field::NF, Field::IIP3, Field::OP1dB};
constexpr Setting setting_order[] = {Setting::Pin, Setting::SNR, Setting::Tphys};

View next_view(View view) {
    switch (view) {
        case View::Cascade: return View::Levels;
        case View::Levels: return View::Diagram;
        case View::Diagram: break;
    }
    return View::Cascade;
}

// A value of panel 2 through its field's digit field, so the message shows
// what panel 2 will.
std::string shown(float SavedValues::*input, float value) {
    const std::string_view line = calc::find_field(input)->line_template;
    const std::optional<console::DigitField> digits = console::find_digit_field(line);
    const std::string text = console::format_using(line.substr(digits->start, digits->width()), value);
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

// While an entry runs, its echo and its "Redo from start" lines scroll on the
// rows from the prompt row to entry_bottom_row alone: the table, the totals
// and the status row stay in place. The status row's old text is cleared
// first, so that no answer to an earlier key stands beside the entry.
class EntryRows {
public:
    explicit EntryRows(console::TextScreen& screen) : screen_(screen) {
        screen_.locate(status_row, 1);
        screen_.set_color(text_attribute);
        screen_.put_text(std::string(console::screen_columns, ' '));
        screen_.set_view_rows(prompt_row, entry_bottom_row);
    }
    ~EntryRows() { screen_.set_view_rows(1, 28); }
    EntryRows(const EntryRows&) = delete;
    EntryRows& operator=(const EntryRows&) = delete;

private:
    console::TextScreen& screen_;
};

class Page {
public:
    Page(calc::PanelContext& context, LineupState& state)
        : context_(context), console_(context.console), screen_(context.console.screen()), state_(state) {}

    console::PageEnd run();

private:
    void draw();
    void edit(bool output_ip3);
    void edit_setting();
    void enter_oip3() {
        if (on_settings() || state_.field != Field::IIP3) message_ = "o enters an OIP3 on a stage's IP3 field";
        else edit(true);
    }
    void insert();
    void ask_remove();
    void copy_nf();
    void changed() { state_.file_notice.clear(); }
    const Figures& figures();
    std::string stage_label() const { return "stage " + std::to_string(state_.chosen + 1); }
    bool on_settings() const { return state_.chosen >= state_.stages.size(); }

    calc::PanelContext& context_;
    console::Console& console_;
    console::TextScreen& screen_;
    LineupState& state_;
    std::string message_;  // the last key's answer; cleared by the next key

    // The figures of the stages, settings and B they were worked out for:
    // a key that changes none of them (a move, a view) works out nothing.
    std::optional<Figures> figures_;
    std::vector<Stage> figures_stages_;
    ChainSettings figures_settings_;
    float figures_B_ = 0.0f;
};

const Figures& Page::figures() {
    const float B = context_.values.B;
    const bool same = figures_ && same_stages(figures_stages_, state_.stages) &&
                      same_settings(figures_settings_, state_.settings) &&
                      std::bit_cast<std::uint32_t>(figures_B_) == std::bit_cast<std::uint32_t>(B);
    if (!same) {
        figures_ = lineup_figures(state_.stages, state_.settings, B);
        figures_stages_ = state_.stages;
        figures_settings_ = state_.settings;
        figures_B_ = B;
    }
    return *figures_;
}

void Page::draw() {
    const Figures& figures = this->figures();
    std::string_view status = message_;
    if (status.empty()) status = state_.file_notice;
    if (status.empty() && state_.file_unread() && state_.needs_saving()) status = state_.unsaved_notice;
    if (status.empty()) status = figures.failure;
    const Choice choice{state_.chosen, state_.field, state_.setting};
    draw_lineup_page(screen_, {state_.stages, state_.settings, figures, context_.values.B, state_.view, status,
                               &choice});
}

console::PageEnd Page::run() {
    state_.chosen = 0;
    state_.field = Field::G;
    for (;;) {
        draw();
        const KeyString key = console_.next_key();
        message_.clear();
        if (key_is(key, console::KEY_F7)) return console::PageEnd::Exit;
        if (key_is(key, console::KEY_F1)) {
            info::show_lineup_help(console_);
            continue;
        }
        if (key == " " || key_is(key, console::KEY_ESC)) {
            screen_.clear_screen();
            return console::PageEnd::Back;
        }
        if (key_is(key, console::KEY_BLANK)) {
            info::blank_screen(console_);
            reinit_palette(screen_);
            continue;
        }
        const std::size_t count = state_.stages.size();
        const bool right = key_is(key, console::KEY_RIGHT) || key_is(key, console::KEY_TAB);
        if (key_is(key, console::KEY_ENTER)) on_settings() ? edit_setting() : edit(false);
        else if (key == "o") enter_oip3();
        else if (key_is(key, console::KEY_UP)) state_.chosen -= state_.chosen > 0 ? 1 : 0;
        else if (key_is(key, console::KEY_DOWN)) state_.chosen += state_.chosen < count ? 1 : 0;
        else if ((right || key_is(key, console::KEY_LEFT)) && on_settings()) state_.setting = step_in(setting_order, state_.setting, right ? 1 : -1);
        else if (right || key_is(key, console::KEY_LEFT)) state_.field = step_in(field_order, state_.field, right ? 1 : -1);
        else if (key == "v") state_.view = next_view(state_.view);
        else if (key_is(key, key_ins)) insert();
        else if (key_is(key, key_del)) ask_remove();
        else if (key == "n") copy_nf();
        // F2 ("<") and every other key leave the page as it is.
    }
}

void Page::edit(bool output_ip3) {
    Stage& stage = state_.stages[state_.chosen];
    // Only the rows from the prompt down scroll while the entry asks again, so
    // the table stays in place; the whole page is drawn anew afterwards. The
    // page's rows come back however the entry ends.
    const EntryRows entry_rows(screen_);
    screen_.set_color(prompt_attribute);
    screen_.locate(prompt_row, prompt_column);
    const std::string label = stage_label();
    Stage edited = stage;
    switch (state_.field) {
        case Field::Name: {
            screen_.put_text("Name of " + label + " (" + std::to_string(name_limit) + " characters):");
            screen_.put_text("? ");
            const std::string name = console::edit_line(console_, name_limit);
            if (acceptable_name(name)) edited.name = name;
            else message_ = "A name holds plain ASCII characters only; the name is kept";
            break;
        }
        case Field::G: edited.G = console::prompt_number(console_, "G of " + label + " / dB  :"); break;
        case Field::NF:
            // A stage without gain may leave its NF to its loss; an amplifier needs its own.
            if (stage.G <= 0.0f) {
                edited.NF = console::prompt_optional_number(console_, "NF of " + label + " / dB (empty: from its loss):");
            } else {
                edited.NF = console::prompt_number(console_, "NF of " + label + " / dB  :");
            }
            break;
        case Field::IIP3: {
            // One of IIP3 and OIP3 is kept, the one entered last.
            const std::string kind = output_ip3 ? "OIP3" : "IIP3";
            const std::optional<float> ip3 =
                console::prompt_optional_number(console_, kind + " of " + label + " / dBm (empty: none):");
            edited.IIP3 = output_ip3 ? std::nullopt : ip3;
            edited.OIP3 = output_ip3 ? ip3 : std::nullopt;
            break;
        }
        case Field::OP1dB:
            edited.OP1dB = console::prompt_optional_number(console_, "OP1dB of " + label + " / dBm (empty: none):");
            break;
    }
    screen_.set_color(text_attribute);
    stage = edited;
    changed();
}

void Page::edit_setting() {
    const EntryRows entry_rows(screen_);
    screen_.set_color(prompt_attribute);
    screen_.locate(prompt_row, prompt_column);
    ChainSettings edited = state_.settings;
    switch (state_.setting) {
        case Setting::Pin:
            edited.Pin = console::prompt_optional_number(console_, "Pin, each of two tones / dBm (empty: none):");
            break;
        case Setting::SNR:
            edited.SNR = console::prompt_optional_number(console_, "SNR the receiver needs / dB (empty: 0):");
            break;
        case Setting::Tphys:
            edited.Tphys = console::prompt_optional_number(console_, "Tphys of the passive stages / K (empty: 290):");
            if (edited.Tphys && !calc::tphys_acceptable(*edited.Tphys)) {
                message_ = std::string(calc::tphys_rule) + "; Tphys is kept";
                edited.Tphys = state_.settings.Tphys;
            }
            break;
    }
    screen_.set_color(text_attribute);
    if (!same_settings(edited, state_.settings)) changed();
    state_.settings = edited;
}

void Page::insert() {
    if (state_.stages.size() >= max_stages) {
        message_ = "The lineup is full: " + std::to_string(max_stages) + " stages";
        return;
    }
    // After the chosen stage; from the settings row, at the end.
    const std::size_t at = on_settings() ? state_.stages.size() : state_.chosen + 1;
    // Its NF empty: a stage given a loss is passive at once, an amplifier
    // waits for its NF.
    Stage stage;
    stage.NF = std::nullopt;
    state_.stages.insert(state_.stages.begin() + static_cast<std::ptrdiff_t>(at), stage);
    state_.chosen = at;
    state_.field = Field::G;
    changed();
}

// "S" is Del's one-byte form: one press alone never throws a stage away.
void Page::ask_remove() {
    if (on_settings()) return;
    message_ = "Del again removes " + stage_label() + "; any other key keeps it";
    draw();
    const KeyString key = console_.next_key();
    message_.clear();
    if (!key_is(key, key_del)) {
        message_ = stage_label() + " kept";
        return;
    }
    state_.stages.erase(state_.stages.begin() + static_cast<std::ptrdiff_t>(state_.chosen));
    if (state_.chosen >= state_.stages.size() && state_.chosen > 0) --state_.chosen;
    changed();
}

void Page::copy_nf() {
    const Figures& figures = this->figures();
    if (!figures.NF) {
        message_ = state_.stages.empty() ? "No chain NF to copy: the lineup is empty"
                                         : "No chain NF to copy; panel 2 is unchanged";
        return;
    }
    try {
        calc::apply_typed_input(context_.values, context_.derived, &SavedValues::NF, *figures.NF,
                                calc::OnFailure::change_nothing);
        message_ = "Panel 2 now has NF " + shown(&SavedValues::NF, context_.values.NF) + " dB and T " +
                   shown(&SavedValues::T, context_.values.T) + " K";
    } catch (const RunFailure& failure) {
        message_ = std::string("NF not copied, panel 2 is unchanged: ") + failure.what();
    }
}

}  // namespace

console::PageEnd run_lineup_page(calc::PanelContext& context, LineupState& state) {
    return Page(context, state).run();
}

}  // namespace noimd::lineup
