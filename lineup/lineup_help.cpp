/*
 * Builds the two pages of help text for the receiver lineup and shows them on the console until a
 * key ends the help. The second page is a fixed table, while the first is put together at run time
 * because it holds the stage limit and the key rows. That assembly happens once, on the first
 * request, and later requests get views of the same strings. The display loop asks for a page's
 * lines each time it draws, and it keeps no record of which page is up.
 */
#include "lineup/lineup_help.h"

#include <string>
#include <vector>

#include "lineup/lineup.h"
#include "lineup/lineup_keys.h"

namespace noimd::lineup {

namespace {

constexpr std::string_view heading[] = {
    "      ****          The receiver lineup  (F2 from the main screen)      ****",
    "",
};
// The tail of a sentence that the HelpLines constructor begins, hence the leading space: with a
// limit of 12 the row reads "Up to 12 stages: G, NF, ...".
constexpr std::string_view inputs = " stages: G, NF, IP3 and IP2 (IIP, or OIP: mark o), OP1dB; an";
constexpr std::string_view passive = "    empty NF where G <= 0: passive (mark p). Settings: Pin SNR Tphys Tsrc IM.";
// A prime marks the linear value of a dB or dBm figure: G = 20 dB gives G' = 100, P = 10 dBm gives
// P' = 10 mW.
constexpr std::string_view formulas[] = {
    "       Formulas used:   G' = 10^(G/10),  F = 10^(NF/10),  P' = 10^(P/10) mW",
    "                 G = G1 + ... + Gk   NF = 10 lg F   T = 290 * (10^(NF/10) -1)",
    "                 F    = F1 + (F2 - 1)/G1' + (F3 - 1)/(G1' G2') + ...",
    "                 1/IIP3', 1/IIP2': the IM sum (PgDn);  L = 1/G' of a passive",
    "                 1/IP1dB' = sum of G' before / IP1dB',  IP1dB = OP1dB - G + 1",
    "                 OIP3 = IIP3 + G   OIP2 = IIP2 + G   Pn = -144 + 10 lg B + NF",
    "                 DR   = 2 * (IIP3 - Pn) / 3   DR2 = (IIP2 - Pn) / 2",
    "                 Sensitivity = Pn + SNR  Passive: F = 1 + (L - 1) * Tphys / 290",
    "                 Out: Pout = Pin + G, noise = Pn + G, IM3 = 3 Pout - 2 OIP3,",
    "                 IM2 = 2 Pout - OIP2, headroom = OP1dB - Pout (~: past OP1dB)",
    "    Kept in noimd.lineup beside noimd.dat (-f FILE: FILE.lineup), saved by F7.",
    "                                   (PgDn: more  esc. out  spacebar back)",
};

// The second page: the ADC, the source and the SNR at each output.
constexpr std::string_view more[] = {
    "      ****          The receiver lineup: the ADC, the source, the SNR      ****",
    "",
    "    The last stage may be an ADC (f): its full scale FS, the power of a",
    "    full-scale sine at its input (in the G field, mark F), and its noise as",
    "    NSD or as ADCSNR over the Nyquist band of its rate (after IP3; mark s",
    "    when the NSD is worked out from ADCSNR and rate). Its G is 0 dB, its NF",
    "    follows (mark a). Tsrc is the noise temperature of the source.",
    "       Formulas used:",
    "                 NF   = FS + NSD + 174     an ADC's, for Friis as any NF",
    "                 NSD  = -ADCSNR - 10 lg(rate * 10^6 / 2)     rate in MS/s",
    "                 dBFS = Pout - FS     headroom = FS - (Pout + 20 lg 2)",
    "                 Tsys = Tsrc + T      Pn = -144 + 10 lg B + 10 lg(Tsys / 290)",
    "                 N0   = Pn - 10 lg(1000 B)  dBm/Hz     (Tsrc 290 K: Pn as NF)",
    "                 noise at each output = Pn + G with T up to it,",
    "                 SNR  = Pout - noise",
    "                 Shares: each stage's part of F - 1 and of each IM sum, in %",
    "                 t3, t2 = G' before stage k / its IIP3', IIP2'",
    "     IM coherent: 1/IIP3' = sum of t3        1/sqrt(IIP2') = sum of sqrt(t2)",
    "        power:    1/IIP3' = sqrt(sum of t3^2)  1/IIP2' = sum of t2",
    "    t takes into the chosen stage what the main screen measured: 1 panel 1's",
    "    G and IP3i as its G and IIP3, 3 panel 3's G1 and NF1 as its G and NF;",
    "    only figures that are known: typed, assigned or read from the file, or",
    "    worked out from such. The status row says what was taken.",
    "",
    "                                   (PgUp: back  esc. out  spacebar back)",
};

// Built once: the texts the lines view.
struct HelpLines {
    // Owns the characters that `lines` points into, so it must not change once the constructor is
    // done. A copy of the struct would still view the strings of the original.
    std::vector<std::string> texts;
    std::vector<std::string_view> lines;

    HelpLines() {
        texts.assign(std::begin(heading), std::end(heading));
        texts.push_back("    Up to " + std::to_string(max_stages) + std::string(inputs));
        texts.emplace_back(passive);
        for (std::string& row : help_key_rows()) texts.push_back(std::move(row));
        texts.insert(texts.end(), std::begin(formulas), std::end(formulas));
        // The views are taken last: a push_back after this could reallocate `texts` and leave them
        // dangling.
        lines.assign(texts.begin(), texts.end());
    }
};

}  // namespace

std::span<const std::string_view> lineup_help_lines() {
    // Static, so the returned span stays valid after the call; a plain local would take its
    // strings with it.
    static const HelpLines help;
    return help.lines;
}

std::span<const std::string_view> lineup_help_more_lines() { return more; }

void show_lineup_help(console::Console& console) {
    console::TextScreen& screen = console.screen();
    // Clears before printing, so a shorter page leaves no rows of a longer one behind.
    const auto show = [&](std::span<const std::string_view> lines) {
        screen.clear_screen();
        screen.locate(2, 1);
        for (std::string_view line : lines) screen.print_line(line);
    };
    show(lineup_help_lines());
    for (;;) {
        const console::KeyString key = console.next_key();
        // F7, Esc and the space bar all leave; a key not tested here changes nothing and the loop
        // waits for the next.
        if (console::key_is(key, console::KEY_F7) || console::key_is(key, console::KEY_ESC) || key == " ") break;
        if (console::key_is(key, console::KEY_PGDN)) show(lineup_help_more_lines());
        if (console::key_is(key, console::KEY_PGUP)) show(lineup_help_lines());
    }
    // Leaves an empty screen, so the caller has to draw its own again.
    screen.clear_screen();
}

}  // namespace noimd::lineup
