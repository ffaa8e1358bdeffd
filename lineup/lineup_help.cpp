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
constexpr std::string_view inputs = " stages: G, NF, IP3 (IIP3, or OIP3: mark o) and OP1dB; an empty";
constexpr std::string_view passive = "    NF where G <= 0 is passive (mark p). Settings: Pin (per tone), SNR, Tphys.";
constexpr std::string_view formulas[] = {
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

// Built once: the texts the lines view.
struct HelpLines {
    std::vector<std::string> texts;
    std::vector<std::string_view> lines;

    HelpLines() {
        texts.assign(std::begin(heading), std::end(heading));
        texts.push_back("    Up to " + std::to_string(max_stages) + std::string(inputs));
        texts.emplace_back(passive);
        for (std::string& row : help_key_rows()) texts.push_back(std::move(row));
        texts.insert(texts.end(), std::begin(formulas), std::end(formulas));
        lines.assign(texts.begin(), texts.end());
    }
};

}  // namespace

std::span<const std::string_view> lineup_help_lines() {
    static const HelpLines help;
    return help.lines;
}

void show_lineup_help(console::Console& console) {
    console::TextScreen& screen = console.screen();
    screen.clear_screen();
    screen.locate(2, 1);
    for (std::string_view line : lineup_help_lines()) screen.print_line(line);
    for (;;) {
        const console::KeyString key = console.next_key();
        if (console::key_is(key, console::KEY_F7) || console::key_is(key, console::KEY_ESC) || key == " ") break;
    }
    screen.clear_screen();
}

}  // namespace noimd::lineup
