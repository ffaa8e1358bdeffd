#include "mainscreen/key_rules.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

namespace noimd::mainscreen {

using console::KEY_BLANK;
using console::KEY_DOWN;
using console::KEY_ENTER;
using console::KEY_ESC;
using console::KEY_F1;
using console::KEY_F2;
using console::KEY_F7;
using console::KEY_LEFT;
using console::KEY_RIGHT;
using console::KEY_TAB;
using console::KEY_UP;

namespace {

constexpr KeyTest code(int key_code) { return console::code_key(key_code); }
constexpr KeyTest whole(std::string_view characters) { return console::whole_key(characters); }

constexpr KeyRule enter(KeyTest test, NavState target) { return {test, Reaction::Enter, target}; }
constexpr KeyRule act(KeyTest test, PanelActionFunction action) {
    return {test, Reaction::PanelAction, NavState::Menu, action};
}
constexpr KeyRule step(KeyTest test, PanelStepFunction function, float delta) {
    return {test, Reaction::PanelStep, NavState::Menu, nullptr, function, delta};
}
constexpr KeyRule info_pages{code(KEY_F1), Reaction::InfoPages};
// F2; "<" is its one-byte form, as ";" is F1's.
constexpr KeyRule lineup_page{code(KEY_F2), Reaction::Page};
constexpr KeyRule blank{code(KEY_BLANK), Reaction::Blank};
constexpr KeyRule exit_program{code(KEY_F7), Reaction::Exit};

// Down opens panel 2 here, not panel 1; Up, Left, Right, space, Esc and Enter
// have no rule at the menu level.
constexpr KeyRule menu_rules[] = {
    info_pages,
    exit_program,
    enter(code(KEY_TAB), NavState::Panel1),
    enter(code(KEY_DOWN), NavState::Panel2),
    enter(whole("1"), NavState::Panel1),
    enter(whole("2"), NavState::Panel2),
    enter(whole("3"), NavState::Panel3),
    blank,
    lineup_page,
    {whole("4"), Reaction::Page},
};

// The first rules of every panel: F7, F1, F2, then space and Esc back to the
// menu level.
constexpr KeyRule shared_panel_rules[] = {
    exit_program,
    info_pages,
    lineup_page,
    enter(whole(" "), NavState::Menu),
    enter(code(KEY_ESC), NavState::Menu),
};

// The panels form a ring in the order of the panel table: Right and Tab
// open the next one, Left the one before, the last and the first next to
// each other.
constexpr NavState ring_neighbour(const calc::Panel& panel, std::size_t step) {
    const auto place = static_cast<std::size_t>(&panel - calc::panels.data());
    return state_of(calc::panels[(place + step) % calc::panels.size()]);
}

// A panel's table: the shared rules, Enter and the ring, then the panel's
// own.
constexpr std::size_t ring_rule_count = 4;
template <std::size_t N>
constexpr std::array<KeyRule, std::size(shared_panel_rules) + ring_rule_count + N> panel_rules(const calc::Panel& panel,
                                                                                               const KeyRule (&own)[N]) {
    const NavState next = ring_neighbour(panel, 1);
    const NavState previous = ring_neighbour(panel, calc::panels.size() - 1);
    const KeyRule ring[ring_rule_count] = {
        act(code(KEY_ENTER), panel.recompute),
        enter(code(KEY_RIGHT), next),
        enter(code(KEY_TAB), next),
        enter(code(KEY_LEFT), previous),
    };
    std::array<KeyRule, std::size(shared_panel_rules) + ring_rule_count + N> rules{};
    auto end = std::copy(std::begin(shared_panel_rules), std::end(shared_panel_rules), rules.begin());
    end = std::copy(std::begin(ring), std::end(ring), end);
    std::copy(std::begin(own), std::end(own), end);
    return rules;
}

constexpr auto panel1_rules = panel_rules(calc::imd_panel, {
    act(whole("1i"), calc::imd_enter_pi),
    act(whole("2m"), calc::imd_enter_im),
    step(code(KEY_DOWN), calc::imd_step_im, -1.0f),
    step(code(KEY_UP), calc::imd_step_im, 1.0f),
    act(whole("3g"), calc::imd_enter_gain),
    act(whole("4x"), calc::imd_enter_pix),
    blank,
});

constexpr auto panel2_rules = panel_rules(calc::noise_panel, {
    act(whole("1b"), calc::noise_enter_b),
    act(whole("2n"), calc::noise_enter_nf),
    step(code(KEY_DOWN), calc::noise_step_nf, -1.0f),
    step(code(KEY_UP), calc::noise_step_nf, 1.0f),
    act(whole("3t"), calc::noise_enter_t),
    blank,
});

// No arrow steps in panel 3, and Poff and Pon have no letter keys.
constexpr auto panel3_rules = panel_rules(calc::yratio_panel, {
    act(whole("1"), calc::yratio_enter_poff),
    act(whole("2"), calc::yratio_enter_pon),
    act(whole("3e"), calc::yratio_enter_enr),
    act(whole("4n"), calc::yratio_enter_nf2),
    act(whole("5g"), calc::yratio_enter_g1),
    blank,
});

}  // namespace

std::span<const KeyRule> key_rules(NavState state) {
    switch (state) {
        case NavState::Menu: return menu_rules;
        case NavState::Panel1: return panel1_rules;
        case NavState::Panel2: return panel2_rules;
        case NavState::Panel3: return panel3_rules;
    }
    return {};
}

const KeyRule* first_match(NavState state, const console::KeyString& key) {
    for (const KeyRule& rule : key_rules(state)) {
        if (rule.test.matches(key)) return &rule;
    }
    return nullptr;
}

}  // namespace noimd::mainscreen
