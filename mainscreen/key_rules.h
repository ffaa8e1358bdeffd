#pragma once
// The ordered key tables of the menu level and the three panels. The first
// rule whose test matches the key decides what happens.
#include <span>
#include <string_view>

#include "calc/panels.h"
#include "console/keys.h"
#include "mainscreen/navigation.h"

namespace noimd::mainscreen {

// The key tests the lineup page's table uses too.
using console::KeyTest;

enum class Reaction {
    Enter,        // draw the target state's marks and run its loop
    InfoPages,    // information pages, redraw, menu level
    Page,         // the page of its own (F2), then redraw at the menu level
    Blank,        // blanking, full re-initialisation, menu level
    Exit,         // leave the navigation: the caller saves and ends
    PanelAction,  // run the action, stay in the same panel's loop
    PanelStep,    // run the step with its delta, stay in the same panel's loop
};

using PanelActionFunction = void (*)(calc::PanelContext&);
using PanelStepFunction = void (*)(calc::PanelContext&, float delta);

struct KeyRule {
    KeyTest test;
    Reaction reaction;
    NavState target = NavState::Menu;  // for Enter
    PanelActionFunction action = nullptr;
    PanelStepFunction step = nullptr;
    float delta = 0.0f;
};

std::span<const KeyRule> key_rules(NavState state);
// The first rule of the state's table that matches, or nullptr.
const KeyRule* first_match(NavState state, const console::KeyString& key);

}  // namespace noimd::mainscreen
