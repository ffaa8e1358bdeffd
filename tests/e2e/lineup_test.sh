# The lineup page in a real terminal: F2, "<" and "4" open it, Esc and space
# go back to the menu level, the settings row and the view key, and F7 from
# the page saves noimd.dat and noimd.lineup in its versioned form.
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
e2e_check "v shows the levels view" session_wait_at 4 45 '     Pout    Noise      IM3 Headroom' \
    6 45 '    -15.0'
session_type v
e2e_check "v again shows the level diagram" session_wait_at 3 45 'Level diagram; first mark wins:' \
    5 45 "-20$(repeat ' ' 26)-10 dBm" 6 45 "$(repeat '·' 18)■$(repeat '·' 17)"
session_type v
e2e_check "v a third time goes back to the cascade" session_wait_at 4 75 '  P1dB'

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

e2e_finish
