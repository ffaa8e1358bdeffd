#include "calc/formulas/two_tone.h"
#include "calc/panel_lines.h"

namespace noimd::calc {

// Whichever IP3i and Pn were stored last, by either panel or by loading.
void dynamic_range_compute(PanelContext& context) {
    dynamic_range_of(context.values.IP3i, context.values.Pn, context.derived.DR);
}

void dynamic_range_show(PanelContext& context) {
    show_value(context, 21, 39, "#####.# dB", context.derived.DR);
}

}  // namespace noimd::calc
