/*
 * Shows one fixed page of help about the receiver lineup and holds the console until a leaving key
 * comes in. The text is a constant table that the viewer prints and the accessor hands out as a
 * view, so both give the same lines. The viewer clears the screen before printing and again before
 * returning, which leaves the caller to redraw its own screen.
 */
#include "info/lineup_help.h"

namespace noimd::info {

namespace {

// Printed from row 2, these 26 lines end on row 27, so adding a line needs a check against the
// screen's height. The keys and formulas are plain text tied to no calculation; a change to either
// in the lineup must be carried over here by hand.
constexpr std::string_view lines[] = {
    "      ****          The receiver lineup  (F2 from the main screen)      ****",
    "",
    "    Up to 12 stages: G, NF, IP3 (IIP3, or OIP3: mark o) and OP1dB; an empty",
    "    NF where G <= 0 is passive (mark p). Settings: Pin (per tone), SNR, Tphys.",
    "       Keys:     Up, Down         choose a stage or the settings row",
    "                 Left, Right, Tab choose a field: Name, G, NF, IP3, OP1dB",
    "                 Enter            type the chosen field anew (o: IP3 as OIP3)",
    "                 Ins, Del twice   add a stage after the chosen one, remove it",
    "                 v                next view: cascade, levels, level diagram",
    "                 n                copy the chain's NF (and T) to panel 2",
    "                 Esc or spacebar  back to the main screen;  F7 save and exit",
    "       Formulas used:   G' = 10^(G/10),  F = 10^(NF/10),  P' = 10^(P/10) mW",
    "                 G    = G1 + G2 + ... + Gk               gain up to stage k",
    "                 F    = F1 + (F2 - 1)/G1' + (F3 - 1)/(G1' G2') + ...",
    "                 1/IIP3' = 1/IIP3'1 + G1'/IIP3'2 + G1' G2'/IIP3'3 + ...",
    "                 1/IP1dB' alike, each stage's IP1dB = OP1dB - G + 1",
    "                 NF   = 10 lg F       T = 290 * (10^(NF/10) -1)",
    "                 OIP3 = IIP3 + G      Pn = -144 + 10 lg B + NF   (B of panel 2)",
    "                 DR   = 2 * (IIP3 - Pn) / 3      Sensitivity = Pn + SNR",
    "                 Passive: F = 1 + (L - 1) * Tphys / 290,  L = 10^(-G/10)",
    "                 Levels at each output: Pout = Pin + G,  noise = Pn + G,",
    "                 IM3 = 3 Pout - 2 OIP3,  headroom = OP1dB - Pout",
    "                 Shares: each stage's term of F - 1, 1/IIP3' and 1/IP1dB' in %",
    "    Kept in noimd.lineup beside noimd.dat (with -f FILE: FILE with .lineup",
    "    in place of its extension), written at F7 once the lineup has changed.",
    "                                                  (esc. out  spacebar back)",
};

}  // namespace

// The view stays valid for the whole run because the table has static storage; callers need not
// copy it.
std::span<const std::string_view> lineup_help_lines() { return lines; }

// Nothing is returned, so the caller cannot learn from this which key ended the page: F7 counts
// here the same as Esc or the spacebar.
void show_lineup_help(console::Console& console) {
    console::TextScreen& screen = console.screen();
    screen.clear_screen();
    screen.locate(2, 1);
    for (std::string_view line : lines) screen.print_line(line);
    for (;;) {
        const console::KeyString key = console.next_key();
        if (console::key_is(key, console::KEY_F7) || console::key_is(key, console::KEY_ESC) || key == " ") break;
    }
    screen.clear_screen();
}

}  // namespace noimd::info
