// The panels' field tables and what typing into a field changes: the typed
// value, its follow-up (the IM sign rule, NF sets T, T sets NF), and what a
// failed conversion leaves under each of the two rules.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "calc/formulas/noise_temperature.h"
#include "calc/panel_fields.h"
#include "failure/run_failure.h"

namespace noimd::calc {
namespace {

TEST(PanelFields, EachLineStartsWithItsNumberAndEachMemberHasOneField) {
    for (std::span<const PanelField> fields : {std::span<const PanelField>(imd_fields),
                                               std::span<const PanelField>(noise_fields),
                                               std::span<const PanelField>(yratio_fields)}) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const PanelField& field = fields[i];
            SCOPED_TRACE(std::string(field.name));
            // The prefix is the number, a dot and a blank: "1. " for the first field. At that
            // fixed width a tenth field could not match, as "10. " is longer.
            EXPECT_EQ(field.line_template.substr(0, PanelField::number_width), std::to_string(i + 1) + ". ");
            // Compares addresses: a member listed twice, in one table or in two, would find a
            // single entry and fail at the other.
            EXPECT_EQ(find_field(field.member), &field);
            if (i > 0) {
                EXPECT_GT(field.row, fields[i - 1].row);
            }
        }
    }
    // IP3i is computed, not typed, so the lookup must come back empty.
    EXPECT_EQ(find_field(&SavedValues::IP3i), nullptr);
}

TEST(PanelFields, ApplyInputStoresWithFollowUpsAndKeepsOrDropsOnFailure) {
    // NF 4 and T 1 do not belong together, so the cases can tell a value set by a follow-up from
    // one left alone.
    SavedValues start;
    start.NF = 4.0f;
    start.T = 1.0f;
    start.IM = -40.0f;
    struct Case {
        const char* label;
        float SavedValues::*input;
        float value;
        OnFailure on_failure;
        bool fails;
        float NF, T, IM, B;  // afterwards
    };
    // NF 400 puts T beyond the single range, and T -290 leads to the logarithm of 0. Each is run
    // under both rules: keep_input leaves the typed value in place with its partner unchanged,
    // change_nothing leaves all four members as they were. B starts at 0, so 0 afterwards means
    // untouched.
    const Case cases[] = {
        {"B has no follow-up", &SavedValues::B, 10.0f, OnFailure::keep_input, false, 4.0f, 1.0f, -40.0f, 10.0f},
        {"IM typed positive is taken as below the tones", &SavedValues::IM, 6.0f, OnFailure::keep_input, false,
         4.0f, 1.0f, -6.0f, 0.0f},
        {"IM typed negative stays", &SavedValues::IM, -50.0f, OnFailure::change_nothing, false, 4.0f, 1.0f, -50.0f,
         0.0f},
        {"NF sets T", &SavedValues::NF, 3.0f, OnFailure::keep_input, false, 3.0f, nf_to_t(3.0f), -40.0f, 0.0f},
        {"T sets NF, all or nothing alike", &SavedValues::T, 290.0f, OnFailure::change_nothing, false,
         t_to_nf(290.0f), 290.0f, -40.0f, 0.0f},
        {"NF 400 kept, T as it was", &SavedValues::NF, 400.0f, OnFailure::keep_input, true, 400.0f, 1.0f, -40.0f,
         0.0f},
        {"NF 400 changes nothing", &SavedValues::NF, 400.0f, OnFailure::change_nothing, true, 4.0f, 1.0f, -40.0f,
         0.0f},
        {"T -290 kept, NF as it was", &SavedValues::T, -290.0f, OnFailure::keep_input, true, 4.0f, -290.0f,
         -40.0f, 0.0f},
        {"T -290 changes nothing", &SavedValues::T, -290.0f, OnFailure::change_nothing, true, 4.0f, 1.0f, -40.0f,
         0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SavedValues values = start;
        if (c.fails) {
            EXPECT_THROW(apply_input(values, c.input, c.value, c.on_failure), RunFailure);
        } else {
            EXPECT_NO_THROW(apply_input(values, c.input, c.value, c.on_failure));
        }
        // Converted values are compared exactly, against expectations made with nf_to_t and
        // t_to_nf themselves rather than rounded constants.
        EXPECT_EQ(values.NF, c.NF);
        EXPECT_EQ(values.T, c.T);
        EXPECT_EQ(values.IM, c.IM);
        EXPECT_EQ(values.B, c.B);
    }
}

}  // namespace
}  // namespace noimd::calc
