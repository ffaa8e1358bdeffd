/*
 * Gives the panels' entry, step and recompute actions, and the two dynamic range functions, bodies
 * that return at once. A call, such as one through the recompute pointer of the panel table, draws
 * nothing and leaves the values and derived results unchanged.
 */
#include "calc/panels.h"

// Placeholder bodies until the calculations land.
namespace noimd::calc {

void imd_enter_pi(PanelContext&) {}
void imd_enter_im(PanelContext&) {}
void imd_enter_gain(PanelContext&) {}
void imd_enter_pix(PanelContext&) {}
void imd_step_im(PanelContext&, float) {}
void imd_recompute(PanelContext&) {}
void noise_enter_b(PanelContext&) {}
void noise_enter_nf(PanelContext&) {}
void noise_enter_t(PanelContext&) {}
void noise_step_nf(PanelContext&, float) {}
void noise_recompute(PanelContext&) {}
void yratio_enter_poff(PanelContext&) {}
void yratio_enter_pon(PanelContext&) {}
void yratio_enter_enr(PanelContext&) {}
void yratio_enter_nf2(PanelContext&) {}
void yratio_enter_g1(PanelContext&) {}
void yratio_recompute(PanelContext&) {}
void dynamic_range_compute(PanelContext&) {}
void dynamic_range_show(PanelContext&) {}

}  // namespace noimd::calc
