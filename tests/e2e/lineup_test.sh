# The lineup page in a real terminal: F2, "<" and "4" open it, Esc and space
# go back to the menu level, the settings row and the view key, F7 from the
# page saves noimd.dat and noimd.lineup in its versioned form, and "t" takes
# panel 1's and panel 3's known figures into a stage.
# Usage: bash lineup_test.sh /path/to/noimd
set -u
NOIMD="$(realpath "$1")"
# shellcheck source=tests/e2e/session_lib.sh
. "$(dirname "$0")/session_lib.sh"

TITLE=' RX Lineup: Cascaded Gain, NF and IP3 '
page_shown() { session_wait_at 1 22 "$TITLE" 6 4 "No stages yet: Ins adds one."; }
menu_shown() { session_wait_marks menu && session_wait_at 4 31 '2. Noise floor'; }

DIR="$(e2e_tmpdir)"
session_start "$DIR"
session_keys F2
e2e_check "F2 at the menu level opens the page" page_shown
session_lone_escape
e2e_check "Esc goes back to the menu level" menu_shown
session_keys 2 '<'
e2e_check "< in panel 2 opens the page" page_shown
session_keys Space
e2e_check "space goes back to the menu level" menu_shown
session_keys 4
e2e_check "4 at the menu level opens the page" page_shown

# One stage: Ins chooses its G field; type G, then NF, then the name.
session_keys IC Enter
e2e_check "Enter asks for the G of stage 1" session_wait_at 24 4 'G of stage 1 / dB  :? '
session_type 15
session_keys Enter
e2e_check "G 15 in the table and the totals" session_wait_at 6 14 '   15.00' 20 4 'G    =   15.00 dB'
session_keys Right Enter
e2e_check "Right and Enter ask for the NF" session_wait_at 24 4 'NF of stage 1 / dB  :? '
session_type 1.2
session_keys Enter
session_keys Left Left Enter
e2e_check "the name is asked for" session_wait_at 24 4 'Name of stage 1 (10 characters):? '
session_type 'LNA, 1 GHz'
session_keys Enter
e2e_check "the stage row" session_wait_at 6 1 ' 1>LNA, 1 GHz   15.00    1.20' 24 1 "$(repeat ' ' 80)"

# The settings row below the stages: Pin; then "v" shows the levels view.
session_keys Down Enter
e2e_check "Down and Enter on the settings row ask for Pin" \
    session_wait_at 24 4 'Pin, each of two tones / dBm (empty: none):? '
session_type -30
session_keys Enter
e2e_check "Pin on the settings row" session_wait_at 18 14 'Pin =  -30.0 dBm'
session_type v
e2e_check "v shows the levels view" session_wait_at 4 45 '   Pout  Noise    IM3   SNR Headroom' \
    6 45 '  -15.0'
session_type v
e2e_check "v again shows the level diagram" session_wait_at 3 45 'Level diagram; first mark wins:' \
    5 45 "-20$(repeat ' ' 26)-10 dBm" 6 45 "$(repeat '·' 18)■$(repeat '·' 17)"
session_type v
e2e_check "v a third time shows the second order" session_wait_at 4 45 '   IP2    IIP2   IP2      IM2'
session_type v
e2e_check "v a fourth time goes back to the cascade" session_wait_at 4 75 '  P1dB'

session_keys F7
e2e_check "F7 from the page ends with status 0" [ "$(session_exit_status)" = 0 ]
e2e_check "terminal restored" session_restored
e2e_check "F7 wrote noimd.dat" file_is "$DIR/noimd.dat" "$(repeat '0,' 16)0"
e2e_check "F7 wrote noimd.lineup in its versioned form" cmp -s "$DIR/noimd.lineup" \
    <(printf '%s\n' '# noimd lineup 4' \
        '# G/dB,NF/dB (empty: passive),IIP3/dBm,OIP3/dBm (empty: none),OP1dB/dBm (empty: none),IIP2/dBm,OIP2/dBm (empty: none),FS/dBm (empty: not an ADC),NSD/dBFS/Hz,ADCSNR/dBFS,rate/MS/s,name' \
        'Pin=-30' '15,1.2,,,,,,,,,,LNA, 1 GHz')

echo "a lineup file of a newer form: kept as it is, and F7 says so once the terminal is back"
DIR="$(e2e_tmpdir)"
printf '# noimd lineup 99\n10,2,,,,,LNA,x\n20,3,,,,,MIX,x\n' >"$DIR/noimd.lineup"
BEFORE="$(e2e_tmpdir)/before"
cp "$DIR/noimd.lineup" "$BEFORE"
session_start "$DIR"
session_keys F2
e2e_check "the status row says the file was not read" \
    session_wait_at 27 4 "noimd.lineup was not read: a newer lineup form than this program's"
session_keys Enter
e2e_check "Enter on Pin asks for it" session_wait_at 24 4 'Pin, each of two tones / dBm (empty: none):? '
session_type -30
session_keys Enter
e2e_check "the status row says changes will not be saved" \
    session_wait_at 27 4 "noimd.lineup was not read: changes will not be saved"
session_keys F7
e2e_check "F7 ends with status 0" [ "$(session_exit_status)" = 0 ]
e2e_check "terminal restored" session_restored
e2e_check "standard error says why the lineup was not saved" \
    e2e_wait_text '^noimd: noimd\.lineup was not saved, so as not to replace what could not be read$'
e2e_check "F7 wrote noimd.dat" file_is "$DIR/noimd.dat" "$(repeat '0,' 16)0"
e2e_check "noimd.lineup byte for byte" cmp -s "$DIR/noimd.lineup" "$BEFORE"

echo "t takes what the main screen measured into a stage: panel 1's G and IP3i, panel 3's G1 and NF1"
DIR="$(e2e_tmpdir)"
# Every value read from the file, so every one is known.
printf '10,-20,-60,-40,10,20,-100,10,3.010338,290,-130.9895,6.309696E-02,15,2,1,10,20\r\n' >"$DIR/noimd.dat"
session_start "$DIR"
session_keys 3 Enter
e2e_check "panel 3 works out NF1 from its known readings" session_wait_at 20 56 '-> NF1 =  14.99 dB'
session_keys F2
e2e_check "the page" page_shown
session_keys IC
session_type t
e2e_check "t asks which panel" \
    session_wait_at 27 4 "Take into stage 1: 1 panel 1's G, IP3i; 3 panel 3's G1, NF1; other key: none"
session_type 1
e2e_check "1: panel 1's G and IP3i, named on the status row" \
    session_wait_at 27 4 'Stage 1 took G 10.00 dB and IIP3 10.0 dBm from panel 1' 6 14 '   10.00' 6 31 '  10.0'
session_keys IC
session_type t3
e2e_check "3: panel 3's G1 and NF1 into stage 2, named on the status row" \
    session_wait_at 27 4 'Stage 2 took G 20.00 dB and NF 14.99 dB from panel 3' 7 14 '   20.00   14.99'
session_type t
session_type x
e2e_check "another key takes nothing" session_wait_at 27 4 'Nothing taken into stage 2'
session_keys F7
e2e_check "F7 ends with status 0" [ "$(session_exit_status)" = 0 ]
e2e_check "terminal restored" session_restored

echo "t takes nothing that is not known: the zeros standing in for a missing file"
DIR="$(e2e_tmpdir)"
session_start "$DIR"
session_keys F2
e2e_check "the page" page_shown
session_keys IC
session_type t1
e2e_check "the status row says why nothing was taken" \
    session_wait_at 27 4 'Nothing taken from panel 1: G and IP3i not known (typed, assigned or read)' 6 14 '    0.00'
session_keys F7
e2e_check "F7 ends with status 0" [ "$(session_exit_status)" = 0 ]

e2e_finish
