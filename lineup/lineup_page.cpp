// The lineup page's key loop: choosing a field, editing it on the prompt row,
// adding and removing stages, the last stage made an ADC, a stage taken from
// the main screen's measurement, and the chain's NF into panel 2.
#include "lineup/lineup_page.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>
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
#include "lineup/lineup_columns.h"
#include "lineup/lineup_help.h"
#include "lineup/lineup_keys.h"
#include "lineup/lineup_layout.h"
#include "lineup/measured_stage.h"

namespace noimd::lineup {

namespace {

using console::key_is;
using console::KeyString;

// Del; under the last-byte rule "S" is its one-byte form.
constexpr int key_del = console::KEY_DEL;

// What blanking leaves must be undone as the main screen's re-initialisation
// does: a cleared screen and the four palette entries of the program.
void reinit_palette(console::TextScreen& screen) { console::clear_with_program_palette(screen); }

// The next (by 1) or the one before (by -1) of a table's rows, going round
// at either end.
template <typename Row, std::size_t N, typename T>
T step_in(const Row (&rows)[N], T now, T Row::*key, int by) {
    for (std::size_t i = 0; i < N; ++i) {
        if (rows[i].*key == now) return rows[(i + N + static_cast<std::size_t>(by + static_cast<int>(N))) % N].*key;
    }
    return rows[0].*key;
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

// One entry of a stage field: asks for the new value on the prompt row and
// sets it in `edited`; `message` takes the answer when the entry is refused.
struct FieldEntry {
    console::Console& console;
    const std::string& label;  // "stage 3"
    bool output_point;         // "o": the IP3 as OIP3, the IP2 as OIP2
    const Stage& stage;        // before the entry
    Stage& edited;
    std::string& message;
};

void enter_name(FieldEntry& e) {
    e.console.screen().put_text("Name of " + e.label + " (" + std::to_string(name_limit) + " characters):");
    e.console.screen().put_text("? ");
    const std::string name = console::edit_line(e.console, name_limit);
    if (acceptable_name(name)) e.edited.name = name;
    else e.message = "A name holds plain ASCII characters only; the name is kept";
}
void enter_g(FieldEntry& e) { e.edited.G = console::prompt_number(e.console, "G of " + e.label + " / dB  :"); }
// A stage without gain may leave its NF to its loss; an amplifier needs its own.
void enter_nf(FieldEntry& e) {
    if (e.stage.G <= 0.0f) {
        e.edited.NF = console::prompt_optional_number(e.console, "NF of " + e.label + " / dB (empty: from its loss):");
    } else {
        e.edited.NF = console::prompt_number(e.console, "NF of " + e.label + " / dB  :");
    }
}
// One of IIP3 and OIP3 is kept, the one entered last.
void enter_ip3(FieldEntry& e) {
    const std::string kind = e.output_point ? "OIP3" : "IIP3";
    const std::optional<float> ip3 =
        console::prompt_optional_number(e.console, kind + " of " + e.label + " / dBm (empty: none):");
    e.edited.IIP3 = e.output_point ? std::nullopt : ip3;
    e.edited.OIP3 = e.output_point ? ip3 : std::nullopt;
}
// The IP2 in the same way: one of IIP2 and OIP2.
void enter_ip2(FieldEntry& e) {
    const std::string kind = e.output_point ? "OIP2" : "IIP2";
    const std::optional<float> ip2 =
        console::prompt_optional_number(e.console, kind + " of " + e.label + " / dBm (empty: none):");
    e.edited.IIP2 = e.output_point ? std::nullopt : ip2;
    e.edited.OIP2 = e.output_point ? ip2 : std::nullopt;
}
void enter_op1db(FieldEntry& e) {
    e.edited.OP1dB = console::prompt_optional_number(e.console, "OP1dB of " + e.label + " / dBm (empty: none):");
}

// An ADC's fields: its full scale in the G field's place, its noise in the
// OP1dB field's place (its NSD, or with an empty answer its ADCSNR and
// rate); its NF follows from them.
void enter_full_scale(FieldEntry& e) {
    make_adc(e.edited, console::prompt_number(e.console, "FS of " + e.label + " (ADC) / dBm  :"));
}
void enter_adc_nf(FieldEntry& e) {
    e.message = "The NF of an ADC follows from its FS and its noise (the field after IP3)";
}
void enter_adc_noise(FieldEntry& e) {
    Adc& adc = *e.edited.adc;
    const std::optional<float> NSD =
        console::prompt_optional_number(e.console, "NSD of " + e.label + " / dBFS/Hz (empty: by its SNR):");
    if (NSD) {
        adc = {adc.FS, NSD, std::nullopt, adc.rate};
        return;
    }
    e.console.screen().put_text("\r\n");
    const float ADCSNR = console::prompt_number(e.console, "   ADCSNR of " + e.label + " / dBFS  :");
    e.console.screen().put_text("\r\n");
    float rate = console::prompt_number(e.console, "   rate of " + e.label + " / MS/s  :");
    while (!(rate > 0.0f)) {
        e.console.screen().put_text("\r\n");
        rate = console::prompt_number(e.console, "   rate above 0 / MS/s  :");
    }
    adc = {adc.FS, std::nullopt, ADCSNR, rate};
}

struct FieldPrompt {
    Field field;
    void (*enter)(FieldEntry&);
    void (*enter_adc)(FieldEntry&);  // on an ADC's row
};
constexpr FieldPrompt field_prompts[] = {
    {Field::Name, enter_name, enter_name},          {Field::G, enter_g, enter_full_scale},
    {Field::NF, enter_nf, enter_adc_nf},            {Field::IIP3, enter_ip3, enter_ip3},
    {Field::OP1dB, enter_op1db, enter_adc_noise}, {Field::IIP2, enter_ip2, enter_ip2},
};

// The settings' prompts; an empty answer clears the setting. A value the
// setting does not take is refused with its rule, and the setting kept.
struct SettingPrompt {
    Setting setting;
    std::string_view prompt;
    bool (*acceptable)(float) = nullptr;
    std::string_view rule{};
};
constexpr SettingPrompt setting_prompts[] = {
    {Setting::Pin, "Pin, each of two tones / dBm (empty: none):"},
    {Setting::SNR, "SNR the receiver needs / dB (empty: 0):"},
    {Setting::Tphys, "Tphys of the passive stages / K (empty: 290):", calc::tphys_acceptable, calc::tphys_rule},
    {Setting::Tsrc, "Tsrc, noise temperature of the source / K (empty: 290):", calc::tsrc_acceptable,
     calc::tsrc_rule},
};

template <typename Row, std::size_t N, typename T>
const Row& row_of(const Row (&rows)[N], T Row::*key, T value) {
    for (const Row& row : rows) {
        if (row.*key == value) return row;
    }
    return rows[0];
}

}  // namespace

class PageLoop {
public:
    PageLoop(calc::PanelContext& context, LineupState& state)
        : context_(context), console_(context.console), screen_(context.console.screen()), state_(state) {}

    console::PageEnd run();

    // The key table's actions.
    static std::optional<console::PageEnd> exit(PageLoop&, int) { return console::PageEnd::Exit; }
    static std::optional<console::PageEnd> back(PageLoop& page, int) {
        page.screen_.clear_screen();
        return console::PageEnd::Back;
    }
    static std::optional<console::PageEnd> help(PageLoop& page, int) {
        show_lineup_help(page.console_);
        return std::nullopt;
    }
    static std::optional<console::PageEnd> blank(PageLoop& page, int) {
        info::blank_screen(page.console_);
        reinit_palette(page.screen_);
        return std::nullopt;
    }
    static std::optional<console::PageEnd> enter(PageLoop& page, int) {
        page.on_settings() ? page.edit_setting() : page.edit(false);
        return std::nullopt;
    }
    static std::optional<console::PageEnd> enter_oip3(PageLoop& page, int) {
        const bool point = page.state_.field == Field::IIP3 || page.state_.field == Field::IIP2;
        if (page.on_settings() || !point) page.message_ = "o enters an OIP3 or OIP2 on a stage's IP3 or IP2 field";
        else page.edit(true);
        return std::nullopt;
    }
    static std::optional<console::PageEnd> choose_stage(PageLoop& page, int by) {
        std::size_t& chosen = page.state_.chosen;
        if (by < 0 && chosen > 0) --chosen;
        if (by > 0 && chosen < page.state_.stages.size()) ++chosen;
        return std::nullopt;
    }
    static std::optional<console::PageEnd> choose_field(PageLoop& page, int by) {
        LineupState& state = page.state_;
        if (page.on_settings()) {
            state.setting = step_in(setting_cells, state.setting, &SettingCell::setting, by);
            return std::nullopt;
        }
        // Past the inputs the view does not show.
        do {
            state.field = step_in(input_columns, state.field, &InputColumn::field, by);
        } while (!shown_in(input_column(state.field), state.view));
        return std::nullopt;
    }
    static std::optional<console::PageEnd> next_view(PageLoop& page, int) {
        LineupState& state = page.state_;
        state.view = lineup::next_view(state.view);
        // An input of the view left goes back to the last one of every view.
        if (!shown_in(input_column(state.field), state.view)) state.field = Field::OP1dB;
        return std::nullopt;
    }
    static std::optional<console::PageEnd> insert(PageLoop& page, int) {
        page.insert();
        return std::nullopt;
    }
    static std::optional<console::PageEnd> remove(PageLoop& page, int) {
        page.ask_remove();
        return std::nullopt;
    }
    static std::optional<console::PageEnd> copy_nf(PageLoop& page, int) {
        page.copy_nf();
        return std::nullopt;
    }
    static std::optional<console::PageEnd> take(PageLoop& page, int) {
        page.take_measured();
        return std::nullopt;
    }
    static std::optional<console::PageEnd> adc(PageLoop& page, int) {
        page.toggle_adc();
        return std::nullopt;
    }

private:
    void draw();
    void edit(bool output_ip3);
    void edit_setting();
    void insert();
    void ask_remove();
    void copy_nf();
    void take_measured();
    void toggle_adc();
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

    // The page as last drawn without the choice's marks, in each view, for
    // what it was drawn from: a key that changes none of it (a move, or "v"
    // back to a view drawn since the last change) draws the marks alone over
    // a copy of it.
    struct DrawnFrom {
        std::vector<Stage> stages;
        ChainSettings settings;
        float B = 0.0f;
        View view = View::Cascade;
        std::string status;
        // The screen's state the drawing starts from.
        int color = 0;
        int view_top = 0;
        int view_bottom = 0;
        std::array<console::Rgb6, 16> palette{};
    };
    struct DrawnPage {
        std::optional<DrawnFrom> from;
        console::TextScreen page;
    };
    bool drawn_from(const DrawnPage& drawn, const DrawnFrom& from) const;
    std::array<DrawnPage, std::size(views)> drawn_{};
};

namespace {

using console::code_key;
using console::whole_key;
using P = PageLoop;

// Under the last-byte rule "R" and "S" are Ins's and Del's one-byte forms.
// F2 ("<") and every other key leave the page as it is.
constexpr PageKey keys[] = {
    {code_key(console::KEY_UP), P::choose_stage, -1, {}, 0, "Up, Down", "choose a stage or the settings row"},
    {code_key(console::KEY_DOWN), P::choose_stage, 1},
    {code_key(console::KEY_LEFT), P::choose_field, -1, {}, 0, "Left, Right, Tab", "choose a field: ",
     HelpList::field_names},
    {code_key(console::KEY_RIGHT), P::choose_field, 1},
    {code_key(console::KEY_TAB), P::choose_field, 1},
    {code_key(console::KEY_ENTER), P::enter, 0, "Enter edit", 2, "Enter", "type the field anew (o: IP3 as OIP3, IP2 too)"},
    {whole_key("o"), P::enter_oip3, 0, "o OIP3", 3},
    {code_key(console::KEY_INS), P::insert, 0, "Ins/Del stage", 5, "Ins, Del twice",
     "add a stage after the chosen one, remove it"},
    {code_key(console::KEY_DEL), P::remove},
    {whole_key("v"), P::next_view, 0, "v view", 4, "v", "next view: ", HelpList::view_names},
    {whole_key("n"), P::copy_nf, 0, "n NF to 2", 6, "n", "copy the chain's NF (and T) to panel 2"},
    // "T" and "F" are no key's one-byte form, so Caps Lock turns neither into another key.
    {whole_key("t"), P::take, 0, {}, 0, "t, then 1 or 3", "take panel 1's G, IP3i or panel 3's G1, NF1"},
    {whole_key("f"), P::adc, 0, {}, 0, "f", "the last stage an ADC (FS, noise) and back"},
    {code_key(console::KEY_ESC), P::back, 0, "Esc", 7, "Esc or spacebar", "back to the main screen;  F7 save and exit"},
    {whole_key(" "), P::back},
    {code_key(console::KEY_F7), P::exit, 0, "F7 exit", 8},
    {code_key(console::KEY_F1), P::help, 0, "F1 info", 1},
    {code_key(console::KEY_BLANK), P::blank},
};

}  // namespace

std::span<const PageKey> page_keys() { return keys; }

const Figures& PageLoop::figures() {
    const float B = context_.values.B;
    const bool same = figures_ && same_stages(figures_stages_, state_.stages) &&
                      same_settings(figures_settings_, state_.settings) &&
                      std::bit_cast<std::uint32_t>(figures_B_) == std::bit_cast<std::uint32_t>(B);
    if (!same) {
        // The old figures go first, so that the new ones are made in the
        // memory they leave, which the drawing has just read.
        figures_.reset();
        figures_ = lineup_figures(state_.stages, state_.settings, B, Reasons::left_out);
        figures_stages_ = state_.stages;
        figures_settings_ = state_.settings;
        figures_B_ = B;
    }
    return *figures_;
}

bool PageLoop::drawn_from(const DrawnPage& page, const DrawnFrom& from) const {
    if (!page.from) return false;
    const DrawnFrom& drawn = *page.from;
    return std::bit_cast<std::uint32_t>(drawn.B) == std::bit_cast<std::uint32_t>(from.B) && drawn.view == from.view &&
           drawn.status == from.status && drawn.color == from.color && drawn.view_top == from.view_top &&
           drawn.view_bottom == from.view_bottom && drawn.palette == from.palette &&
           same_stages(drawn.stages, state_.stages) && same_settings(drawn.settings, state_.settings);
}

void PageLoop::draw() {
    const Figures& figures = this->figures();
    std::string_view status = message_;
    if (status.empty()) status = state_.file_notice;
    if (status.empty() && state_.file_unread() && state_.needs_saving()) status = state_.unsaved_notice;
    if (status.empty()) status = figures.failure;
    const float B = context_.values.B;
    const Choice choice{state_.chosen, state_.field, state_.setting};
    const PageContents contents{state_.stages, state_.settings, figures, B, state_.view, status, &choice};
    // Only the choice's marks depend on the choice: the rest is drawn again
    // only when what it shows (or the screen it is drawn on) has changed.
    // (The stages and settings are compared with the state's own.)
    DrawnFrom from{{}, {}, B, state_.view, std::string(status), screen_.color(), screen_.view_top(),
                   screen_.view_bottom(), {}};
    for (int attribute = 0; attribute < 16; ++attribute) from.palette[attribute] = screen_.palette(attribute);
    DrawnPage& drawn = drawn_[static_cast<std::size_t>(&view_layout(state_.view) - views)];
    if (!drawn_from(drawn, from)) {
        from.stages = state_.stages;
        from.settings = state_.settings;
        drawn.from = std::move(from);
        // The drawing clears every cell first: only the screen's state is
        // taken over, not its cells.
        drawn.page.take_state(screen_);
        PageContents unmarked = contents;
        unmarked.choice = nullptr;
        draw_lineup_page(drawn.page, unmarked);
    }
    // The marks leave the cursor and attribute elsewhere than the whole
    // page's drawing does: those are put back as it leaves them.
    screen_ = drawn.page;
    draw_lineup_choice(screen_, contents);
    screen_.take_state(drawn.page);
}

console::PageEnd PageLoop::run() {
    state_.chosen = 0;
    state_.field = Field::G;
    for (;;) {
        draw();
        const KeyString key = console_.next_key();
        message_.clear();
        for (const PageKey& rule : keys) {
            if (!rule.test.matches(key)) continue;
            if (const std::optional<console::PageEnd> end = rule.act(*this, rule.by)) return *end;
            break;
        }
    }
}

void PageLoop::edit(bool output_ip3) {
    Stage& stage = state_.stages[state_.chosen];
    // Only the rows from the prompt down scroll while the entry asks again, so
    // the table stays in place; the whole page is drawn anew afterwards. The
    // page's rows come back however the entry ends.
    const EntryRows entry_rows(screen_);
    screen_.set_color(prompt_attribute);
    screen_.locate(prompt_row, prompt_column);
    const std::string label = stage_label();
    Stage edited = stage;
    FieldEntry entry{console_, label, output_ip3, stage, edited, message_};
    const FieldPrompt& prompt = row_of(field_prompts, &FieldPrompt::field, state_.field);
    (stage.adc && !output_ip3 ? prompt.enter_adc : prompt.enter)(entry);
    screen_.set_color(text_attribute);
    stage = edited;
    changed();
}

void PageLoop::edit_setting() {
    const EntryRows entry_rows(screen_);
    screen_.set_color(prompt_attribute);
    screen_.locate(prompt_row, prompt_column);
    ChainSettings edited = state_.settings;
    const SettingCell& cell = setting_cell(state_.setting);
    if (state_.setting == Setting::IMsum) {
        // No prompt: Enter turns the IM sum to the other form.
        edited.IMsum = edited.im_sum() == calc::ImSum::coherent ? calc::ImSum::power : calc::ImSum::coherent;
        message_ = edited.im_sum() == calc::ImSum::power
                       ? "IM sum: power, the stages' products add as uncorrelated powers"
                       : "IM sum: coherent, the stages' products add in phase (the worst case)";
        screen_.set_color(text_attribute);
        changed();
        state_.settings = edited;
        return;
    }
    const SettingPrompt& asked = row_of(setting_prompts, &SettingPrompt::setting, state_.setting);
    std::optional<float>& value = edited.*cell.member;
    value = console::prompt_optional_number(console_, std::string(asked.prompt));
    if (value && asked.acceptable && !asked.acceptable(*value)) {
        message_ = std::string(asked.rule) + "; " + std::string(cell.figure->name) + " is kept";
        value = state_.settings.*cell.member;
    }
    screen_.set_color(text_attribute);
    if (!same_settings(edited, state_.settings)) changed();
    state_.settings = edited;
}

void PageLoop::insert() {
    if (state_.stages.size() >= max_stages) {
        message_ = "The lineup is full: " + std::to_string(max_stages) + " stages";
        return;
    }
    // After the chosen stage; from the settings row, at the end; never after
    // an ADC, which stays the last stage.
    std::size_t at = on_settings() ? state_.stages.size() : state_.chosen + 1;
    if (at == state_.stages.size() && at > 0 && state_.stages.back().adc) --at;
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
void PageLoop::ask_remove() {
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

void PageLoop::copy_nf() {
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

// "t" asks which panel, then takes its known figures into the chosen stage.
void PageLoop::take_measured() {
    if (on_settings()) {
        message_ = "t takes the main screen's measurement into a stage: choose one";
        return;
    }
    message_ = "Take into " + stage_label() + ": 1 panel 1's G, IP3i; 3 panel 3's G1, NF1; other key: none";
    draw();
    const KeyString key = console_.next_key();
    message_.clear();
    if (key != "1" && key != "3") {
        message_ = "Nothing taken into " + stage_label();
        return;
    }
    Stage& stage = state_.stages[state_.chosen];
    const MeasuringPanel panel = key == "1" ? MeasuringPanel::two_tone : MeasuringPanel::y_factor;
    Stage taken = stage;
    message_ = take_measured_figures(taken, state_.chosen + 1, panel, context_.values, context_.derived);
    if (!same_stages({taken}, {stage})) {
        stage = taken;
        changed();
    }
}

// "f" on the last stage: an ADC of full scale 0 dBm with its IP3 kept, or
// from an ADC back to a stage of G 0 dB.
void PageLoop::toggle_adc() {
    if (state_.stages.empty() || state_.chosen + 1 != state_.stages.size()) {
        message_ = "f makes the last stage an ADC: an ADC is only ever the last stage";
        return;
    }
    Stage& stage = state_.stages.back();
    if (stage.adc) {
        stage.adc.reset();
        message_ = "Stage " + std::to_string(state_.chosen + 1) + " is no ADC now: G 0 dB, its NF empty";
    } else {
        make_adc(stage, 0.0f);
        message_ = "Stage " + std::to_string(state_.chosen + 1) +
                   " is an ADC: its FS in the G field, its NSD or SNR after IP3";
    }
    changed();
}

console::PageEnd run_lineup_page(calc::PanelContext& context, LineupState& state) {
    return PageLoop(context, state).run();
}

}  // namespace noimd::lineup
