#pragma once
// A panel context over a scripted console, and the values by name, for the
// calc tests.
#include <bit>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "calc/panels.h"
#include "testsupport/scripted_backend.h"

namespace calc_test {

using noimd::SavedValues;
using noimd::calc::DerivedResults;
using noimd::calc::PanelContext;

inline std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

struct Panel {
    noimd::console::ScriptedBackend backend;
    noimd::console::Console console{backend};
    SavedValues values;
    DerivedResults derived;
    PanelContext context{console, values, derived};

    // As a panel's key loop finds the screen: open, in the panel colour. The
    // values a test stores stand for those of a full values file, so IP3i and
    // Pn count as known (the rule itself is tested on its own).
    Panel() {
        derived.IP3i_known = true;
        derived.Pn_known = true;
        screen().open_screen();
        screen().set_color(7);
    }

    noimd::console::TextScreen& screen() { return console.screen(); }

    // The characters from (row, column) on, as many as `expected` has.
    std::string text_at(int row, int column, std::size_t length) const {
        return console.screen().row_text(row).substr(static_cast<std::size_t>(column - 1), length);
    }
    std::string colours_at(int row, int column, std::size_t length) const {
        return console.screen().row_attributes(row).substr(static_cast<std::size_t>(column - 1),
                                                           length);
    }

    // Every value the panels store, by its name.
    std::map<std::string, float*> fields() {
        SavedValues& v = values;
        DerivedResults& d = derived;
        return {{"G", &v.G},         {"Pi", &v.Pi},       {"IM", &v.IM},     {"Pix", &v.Pix},
                {"IP3i", &v.IP3i},   {"IP3o", &v.IP3o},   {"IMx", &v.IMx},   {"B", &v.B},
                {"NF", &v.NF},       {"T", &v.T},         {"Pn", &v.Pn},     {"Urms", &v.Urms},
                {"ENR", &v.ENR},     {"Pon", &v.Pon},     {"Poff", &v.Poff}, {"NF2", &v.NF2},
                {"G1", &v.G1},       {"IMxLevel", &d.IMxLevel},              {"DR", &d.DR},
                {"Y", &d.Y},         {"NFtot", &d.NFtot}, {"Ttot", &d.Ttot}, {"F1", &d.F1},
                {"NF1", &d.NF1},     {"T1", &d.T1}};
    }

    std::map<std::string, std::uint32_t> snapshot() {
        std::map<std::string, std::uint32_t> taken;
        for (const auto& [name, field] : fields()) taken[name] = bits(*field);
        return taken;
    }

    // Each value named in `changed` differs from `before`; every other one is
    // bit for bit what it was.
    void expect_changed_only(const std::map<std::string, std::uint32_t>& before,
                             const std::set<std::string>& changed) {
        for (const auto& [name, field] : fields()) {
            SCOPED_TRACE(name);
            if (changed.count(name) != 0) {
                EXPECT_NE(bits(*field), before.at(name)) << "should have been stored";
            } else {
                EXPECT_EQ(bits(*field), before.at(name)) << "should have kept its old value";
            }
        }
    }
};

// Marks every result with a value no calculation here produces, so a store
// shows as a change.
inline void mark_results(Panel& panel) {
    for (const char* name : {"IP3i", "IP3o", "IMx", "IMxLevel", "DR", "Pn", "Urms", "Y", "NFtot",
                             "Ttot", "F1", "NF1", "T1"}) {
        *panel.fields().at(name) = 12345.678f;
    }
}

}  // namespace calc_test
