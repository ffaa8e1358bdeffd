# One working session per calculation panel, each from start-up to F7, in
# one directory: every run starts from what the run before kept, shows the
# kept inputs (and no results), and its noimd.dat is checked byte by byte.
# Usage: bash panels_test.sh /path/to/noimd
set -u
NOIMD="$(realpath "$1")"
# shellcheck source=tests/e2e/session_lib.sh
. "$(dirname "$0")/session_lib.sh"

DIR="$(e2e_tmpdir)"

# Press KEY, wait for PROMPT at ROW, COL, type TEXT and Enter.
enter() {
    session_keys "$1"
    shift
    answer "$@"
}
# The same for a prompt that comes without a key (the Poff / Pon alternation).
answer() {
    local row="$1" col="$2" prompt="$3" text="$4"
    session_wait_at "$row" "$col" "$prompt? " || return 1
    session_type "$text"
    session_wait_at "$row" "$col" "$prompt? $text" || return 1
    session_keys Enter
}

# The input lines as kept, per panel, and the screen a restart must show:
# these lines, the fixed texts, and nothing in the result rows.
P1=('1. Pi  =    0.0 dBm' '2. IM  =    0.0 dBc' '3. G   =    0.0 dB' '4. Pix =    0.0 dBm')
P2=('1. B   =   0.000 kHz' '2. NF  =    0.00 dB' '3. T   =     0.0 K')
P3=('1. Poff=   0.00' '2. Pon =   0.00' '3. ENR =   0.00 dB' '4. NF2 =   0.00 dB' '5. G1  =   0.00 dB')
kept_inputs_shown() {
    local row
    session_wait_rows \
        6 "$(place 5 "${P1[0]}" 31 "${P2[0]}" 56 "${P3[0]}")" \
        7 "$(place 5 "${P1[1]}" 31 "${P2[1]}" 56 "${P3[1]}")" \
        8 "$(place 5 "${P1[2]}" 31 "${P2[2]}" 56 "${P3[2]}")" \
        9 "" \
        10 "$(place 5 "${P1[3]}" 56 "${P3[3]}")" \
        11 "$(place 56 "${P3[4]}")" \
        21 "$(place 14 '-> Dynamic range:')" || return 1
    for row in 12 13 14 15 16 17 18 19 20; do session_wait_row "$row" "" || return 1; done
}

start_run() {
    session_start "$DIR"
    e2e_check "$1: kept inputs shown, no results" kept_inputs_shown
}

end_run() {
    session_keys F7
    e2e_check "$1: F7 ends with status 0" [ "$(session_exit_status)" = 0 ]
    e2e_check "$1: terminal restored" session_restored
    e2e_check "$1: noimd.dat holds $2" file_is "$DIR/noimd.dat" "$2"
}

# IP3i, IP3o, the product level in dBm and relative in dBc, and DR, as shown;
# an empty DR: its place is blank.
imd_results() {
    local dr="$5 dB"
    [ -n "$5" ] || dr="$(repeat ' ' 10)"
    session_wait_at 14 4 "-> IP3i =$1 dBm" 15 4 "-> IP3o =$2 dBm" \
        17 4 "-> IMx  =$3 dBm" 18 4 "        ($4 dBc)" 21 39 "$dr"
}
# Pn, Urms and DR, as shown.
noise_results() {
    session_wait_at 14 31 "-> Pn  =$1 dBm" 15 31 "-> Urms=$2 uV " 16 31 "   (50 ohm)" 21 39 "$3 dB"
}
# NF and T of the whole setup, then of the first stage, as shown.
yratio_results() {
    session_wait_at 15 56 "For the whole setup:" 16 56 "-> NF  =$1 dB" 17 56 "-> T   =$2 K " \
        19 56 "For the 1. stage:" 20 56 "-> NF1 =$3 dB" 21 56 "-> T1  =$4 K "
}

echo "run 1: panel 1 from a first start (no noise floor yet, so no dynamic range)"
start_run "run 1"
session_keys 1
e2e_check "panel 1 active" session_wait_marks 1
enter i 12 6 "Pi / dBm  :" -20
e2e_check "Pi -20: its line, the prompt cleared" session_wait_at 6 5 "1. Pi  =  -20.0 dBm" 12 6 "$(repeat ' ' 22)"
e2e_check "Pi -20: IMx not 30 dB down, so asterisks; no DR without a noise floor" \
    imd_results "  -20.0" "  -20.0" " ******" " ******" ""
enter m 12 6 "IM / dBc  :" 12
e2e_check "IM typed as 12 is kept as -12.0" session_wait_at 7 5 "2. IM  =  -12.0 dBc"
e2e_check "IM -12: IP3i -14" imd_results "  -14.0" "  -14.0" " ******" " ******" ""
enter 2 12 6 "IM / dBc  :" -60
enter g 12 6 "Gain / dB  :" 10
e2e_check "G 10: IP3o follows" imd_results "   10.0" "   20.0" " ******" " ******" ""
enter x 12 6 "Pix / dBm :" -40
e2e_check "Pix -40: the products shown" imd_results "   10.0" "   20.0" " -140.0" " -100.0" ""
e2e_check "Pix -40: all four input lines" session_wait_at 6 5 "1. Pi  =  -20.0 dBm" \
    7 5 "2. IM  =  -60.0 dBc" 8 5 "3. G   =   10.0 dB" 10 5 "4. Pix =  -40.0 dBm"
session_keys Up
e2e_check "Up: IM -59" session_wait_at 7 5 "2. IM  =  -59.0 dBc"
e2e_check "Up: results follow" imd_results "    9.5" "   19.5" " -139.0" "  -99.0" ""
session_keys H
e2e_check "H steps up as Up does" imd_results "    9.0" "   19.0" " -138.0" "  -98.0" ""
session_keys Down
e2e_check "Down: IM -59" session_wait_at 7 5 "2. IM  =  -59.0 dBc"
session_keys P
e2e_check "P steps down as Down does: IM -60" session_wait_at 7 5 "2. IM  =  -60.0 dBc"
e2e_check "back at IM -60" imd_results "   10.0" "   20.0" " -140.0" " -100.0" ""
session_keys Enter
e2e_check "Enter recomputes the same" imd_results "   10.0" "   20.0" " -140.0" " -100.0" ""
end_run "run 1" "10,-20,-60,-40,10,20,-100,0,0,0,0,0,0,0,0,0,0"

echo "run 2: panel 2, with the IP3i kept from run 1"
P1=('1. Pi  =  -20.0 dBm' '2. IM  =  -60.0 dBc' '3. G   =   10.0 dB' '4. Pix =  -40.0 dBm')
start_run "run 2"
session_keys 2
enter b 12 31 "B  / kHz  :" 10
e2e_check "B 10 kHz, NF 0: Pn -134.0; DR from the kept IP3i 10" \
    noise_results " -134.0" "  0.045" "   96.0"
e2e_check "B 10: its line" session_wait_at 6 31 "1. B   =  10.000 kHz" 12 31 "$(repeat ' ' 22)"
enter n 12 31 "NF / dB  :" 10
e2e_check "NF 10: T converted" session_wait_at 7 31 "2. NF  =   10.00 dB" 8 31 "3. T   =  2610.0 K "
e2e_check "NF 10: Pn -124.0" noise_results " -124.0" "  0.141" "   89.3"
session_keys Down
e2e_check "Down: NF 9, T follows" session_wait_at 7 31 "2. NF  =    9.00 dB" 8 31 "3. T   =  2013.6 K "
e2e_check "Down: results follow" noise_results " -125.0" "  0.126" "   90.0"
session_keys H
e2e_check "H: NF 10 again" session_wait_at 7 31 "2. NF  =   10.00 dB" 8 31 "3. T   =  2610.0 K "
enter t 12 31 "T / K  :" 290
e2e_check "T 290: NF 3.01, not 3.0103" session_wait_at 7 31 "2. NF  =    3.01 dB" 8 31 "3. T   =   290.0 K "
e2e_check "T 290: Pn -131.0" noise_results " -131.0" "  0.063" "   94.0"
session_keys Left
e2e_check "Left: panel 1; the panel-2 results stay" session_wait_marks 1
e2e_check "Left: results still shown" noise_results " -131.0" "  0.063" "   94.0"
end_run "run 2" "10,-20,-60,-40,10,20,-100,10,3.010338,290,-130.9895,6.309696E-02,0,0,0,0,0"

echo "run 3: panel 3"
P2=('1. B   =  10.000 kHz' '2. NF  =    3.01 dB' '3. T   =   290.0 K')
start_run "run 3"
session_keys 3
enter 1 13 56 "Poff / power unit:" 1
e2e_check "Poff 1 with Pon 0: the Pon prompt follows at once" \
    session_wait_at 6 56 "1. Poff=   1.00   " 13 56 "Pon / power unit:? "
answer 13 56 "Pon / power unit:" 2
e2e_check "Pon 2: recomputed with ENR 0" yratio_results "   0.00" "    0.0" "   0.00" "    0.0"
e2e_check "Pon 2: its line, the prompt row cleared" session_wait_at 7 56 "2. Pon =   2.00   " 13 56 "$(repeat ' ' 25)"
enter e 13 56 "ENR / dB  :" 15
e2e_check "ENR 15" yratio_results "  15.00" " 8880.6" "  15.00" " 8881.0"
enter n 13 56 "NF2 / dB  :" 10
e2e_check "NF2 10 with G1 0" yratio_results "  15.00" " 8880.6" "  13.55" " 6270.9"
enter g 13 56 "G1 / dB  :" 20
e2e_check "G1 20: the first stage" yratio_results "  15.00" " 8880.6" "  14.99" " 8854.9"
e2e_check "the input lines" session_wait_at 8 56 "3. ENR =  15.00 dB" 10 56 "4. NF2 =  10.00 dB" 11 56 "5. G1  =  20.00 dB"
# Equal readings do not count: Poff 2 asks for Pon, Pon 2 asks for Poff again.
enter 1 13 56 "Poff / power unit:" 2
answer 13 56 "Pon / power unit:" 2
answer 13 56 "Poff / power unit:" 1
e2e_check "Poff 2, Pon 2, Poff 1: recomputed once the pair is right" \
    session_wait_at 6 56 "1. Poff=   1.00   " 7 56 "2. Pon =   2.00   " 13 56 "$(repeat ' ' 25)"
e2e_check "the same results" yratio_results "  15.00" " 8880.6" "  14.99" " 8854.9"
end_run "run 3" "10,-20,-60,-40,10,20,-100,10,3.010338,290,-130.9895,6.309696E-02,15,2,1,10,20"

echo "run 4: everything kept"
P3=('1. Poff=   1.00' '2. Pon =   2.00' '3. ENR =  15.00 dB' '4. NF2 =  10.00 dB' '5. G1  =  20.00 dB')
start_run "run 4"
session_keys 1
session_keys Enter
e2e_check "panel 1 Enter: DR from the kept Pn" imd_results "   10.0" "   20.0" " -140.0" " -100.0" "   94.0"
session_keys Left
session_keys Enter
e2e_check "panel 3 (Left from panel 1) Enter: from the kept readings" yratio_results "  15.00" " 8880.6" "  14.99" " 8854.9"
end_run "run 4" "10,-20,-60,-40,10,20,-100,10,3.010338,290,-130.9895,6.309696E-02,15,2,1,10,20"

e2e_finish
