// The lineup page's key loop: choosing a field, editing it on the prompt row,
// adding and removing stages, and the chain's NF into panel 2.
#include "lineup/lineup_page.h"

#include <algorithm>
#include <string>

#include "calc/formulas/noise_temperature.h"
#include "console/keys.h"
#include "console/line_editor.h"
#include "console/number_entry.h"
#include "console/number_template.h"
#include "console/program_palette.h"
#include "failure/run_failure.h"
#include "info/blank_screen.h"
#include "info/info_pages.h"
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

Field next_field(Field field) {
    switch (field) {
        case Field::Name: return Field::G;
        case Field::G: return Field::NF;
        case Field::NF: return Field::IIP3;
        case Field::IIP3: return Field::Name;
    }
    return Field::G;
}

Field previous_field(Field field) {
    switch (field) {
        case Field::Name: return Field::IIP3;
        case Field::G: return Field::Name;
        case Field::NF: return Field::G;
        case Field::IIP3: return Field::NF;
    }
    return Field::G;
}

// Panel 2's digit fields for NF and T, so the message shows what panel 2 will.
constexpr std::string_view nf_field = "#####.##";
constexpr std::string_view t_field = "######.#";

std::string shown(std::string_view digit_field, float value) {
    const std::string text = console::format_using(digit_field, value);
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

class EntryRows {
public:
    explicit EntryRows(console::TextScreen& screen) : screen_(screen) { screen_.set_view_rows(prompt_row, 28); }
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
    void edit();
    void insert();
    void ask_remove();
    void copy_nf();
    void changed() { state_.file_notice.clear(); }
    std::string stage_label() const { return "stage " + std::to_string(state_.chosen + 1); }

    calc::PanelContext& context_;
    console::Console& console_;
    console::TextScreen& screen_;
    LineupState& state_;
    std::string message_;  // the last key's answer; cleared by the next key
};

void Page::draw() {
    const Figures figures = lineup_figures(state_.stages, state_.settings, context_.values.B);
    std::string_view status = message_;
    if (status.empty()) status = state_.file_notice;
    if (status.empty()) status = figures.failure;
    const Choice choice{state_.chosen, state_.field};
    draw_lineup_page(screen_, state_.stages, figures, context_.values.B, status,
                     state_.stages.empty() ? nullptr : &choice);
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
            info::show_info_pages(console_);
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
        if (key_is(key, console::KEY_ENTER)) edit();
        else if (key_is(key, console::KEY_UP)) state_.chosen -= state_.chosen > 0 ? 1 : 0;
        else if (key_is(key, console::KEY_DOWN)) state_.chosen += state_.chosen + 1 < count ? 1 : 0;
        else if (key_is(key, console::KEY_RIGHT) || key_is(key, console::KEY_TAB)) state_.field = next_field(state_.field);
        else if (key_is(key, console::KEY_LEFT)) state_.field = previous_field(state_.field);
        else if (key_is(key, key_ins)) insert();
        else if (key_is(key, key_del)) ask_remove();
        else if (key == "n") copy_nf();
        // F2 ("<") and every other key leave the page as it is.
    }
}

void Page::edit() {
    if (state_.stages.empty()) {
        message_ = "No stage to edit: Ins adds one";
        return;
    }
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
            screen_.put_text("Name of " + label + " (10 characters):");
            screen_.put_text("? ");
            const std::string name = console::edit_line(console_, name_limit);
            if (acceptable_name(name)) edited.name = name;
            else message_ = "A name holds plain ASCII characters only; the name is kept";
            break;
        }
        case Field::G: edited.G = console::prompt_number(console_, "G of " + label + " / dB  :"); break;
        case Field::NF: edited.NF = console::prompt_number(console_, "NF of " + label + " / dB  :"); break;
        case Field::IIP3:
            edited.IIP3 = console::prompt_optional_number(console_, "IIP3 of " + label + " / dBm (empty: none):");
            break;
    }
    screen_.set_color(text_attribute);
    stage = edited;
    changed();
}

void Page::insert() {
    if (state_.stages.size() >= max_stages) {
        message_ = "The lineup is full: 12 stages";
        return;
    }
    const std::size_t at = state_.stages.empty() ? 0 : state_.chosen + 1;
    state_.stages.insert(state_.stages.begin() + static_cast<std::ptrdiff_t>(at), Stage{});
    state_.chosen = at;
    state_.field = Field::G;
    changed();
}

// "S" is Del's one-byte form: one press alone never throws a stage away.
void Page::ask_remove() {
    if (state_.stages.empty()) return;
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
    const Figures figures = lineup_figures(state_.stages, state_.settings, context_.values.B);
    if (!figures.NF) {
        message_ = state_.stages.empty() ? "No chain NF to copy: the lineup is empty"
                                         : "No chain NF to copy; panel 2 is unchanged";
        return;
    }
    try {
        const float T = calc::nf_to_t(*figures.NF);
        context_.values.NF = *figures.NF;
        context_.values.T = T;
        message_ = "Panel 2 now has NF " + shown(nf_field, context_.values.NF) + " dB and T " +
                   shown(t_field, T) + " K";
    } catch (const RunFailure& failure) {
        message_ = std::string("NF not copied, panel 2 is unchanged: ") + failure.what();
    }
}

}  // namespace

console::PageEnd run_lineup_page(calc::PanelContext& context, LineupState& state) {
    return Page(context, state).run();
}

}  // namespace noimd::lineup
