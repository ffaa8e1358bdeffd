# Keys from a pipe instead of a keyboard, output to a file: every byte is one
# key, and the end of the input ends the run with status 0 wherever it
# comes (the menu level, a panel, an entry, the pages, the blanking).
# Usage: bash redirected_input_test.sh /path/to/noimd
set -u
NOIMD="$(realpath "$1")"
# shellcheck source=tests/e2e/session_lib.sh
. "$(dirname "$0")/session_lib.sh"

ZEROS="$(repeat '0,' 16)0"
MENU_MARK="$(repeat ' ' 25)$(repeat - 27)"
# description | printf format of the input | noimd.dat afterwards ("-": none) |
# ROW=TEXT that the last screen drawn shows ("-": nothing to look at)
CASES=(
    "no input at all||-|2=$MENU_MARK"
    "ends at the menu level, in panel 2|2|-|5=$(repeat ' ' 30)$(repeat - 20)"
    "NUL bytes are keys that do nothing|\\0003\\000|-|5=$(repeat ' ' 55)$(repeat - 20)"
    "ends in the middle of an entry: recovered to the menu level first|1i12|-|2=$MENU_MARK"
    "ends in the Poff and Pon alternation: Poff kept|311\\r|-|6=$(place 5 '1. Pi  =    0.0 dBm' 31 '1. B   =   0.000 kHz' 56 '1. Poff=   1.00')"
    "ends after a finished entry: nothing saved|1i-20\\r|-|14=$(place 4 '-> IP3i =  -20.0 dBm')"
    "ends on an information page|;  |-|4=    1. IMD, two tone measurement"
    "ends while the screen is blanked|1i5\\r\\025|-|-"
    "A saves and ends|1i-20\\rA|0,-20,0,0,-20,-20,40,0,0,0,0,0,0,0,0,0,0|14=$(place 4 '-> IP3i =  -20.0 dBm')"
    "ESC [ A are three keys, the last one A|2\\033[A|$ZEROS|-"
    "Ctrl+C in an entry|1i12\\003|-|12=$(place 6 'Pi / dBm  :? 12*Break*')"
    "a failed recomputation (B 0), then the end|2b5\\rb0\\r|-|14="
)

# The output shown on an 80 x 30 tmux pane, less the final switch back to
# the normal screen, so the last screen drawn stays to be read.
e2e_start_server xterm-256color
REPLAYS=0
last_screen_shows() {
    local out="$1" row="${2%%=*}" text="${2#*=}"
    REPLAYS=$((REPLAYS + 1))
    LC_ALL=C sed 's/\x1b\[?1049l//g' "$out" >"$out.replay"
    E2E_SESSION="replay$REPLAYS"
    e2e_tmux new-session -d -x 80 -y 30 -s "$E2E_SESSION" "cat '$out.replay'; exec sleep 600"
    session_wait_row "$row" "$text"
}

run_case() {
    local input="$1" expected_file="$2" expected_screen="$3" dir status
    dir="$(e2e_tmpdir)"
    # shellcheck disable=SC2059
    (cd "$dir" && printf "$input" | env TERM=xterm-256color LANG=C.UTF-8 timeout 10 "$NOIMD" >out 2>err)
    status=$?
    if [ "$status" != 0 ]; then
        echo "    status $status" >&2
        return 1
    fi
    if [ -s "$dir/err" ]; then
        echo "    stderr: $(head -c 200 "$dir/err")" >&2
        return 1
    fi
    if [ "$expected_file" = - ]; then
        [ -e "$dir/noimd.dat" ] && { echo "    noimd.dat was written" >&2; return 1; }
    else
        file_is "$dir/noimd.dat" "$expected_file" || { echo "    noimd.dat: $(od -c "$dir/noimd.dat" | head -3)" >&2; return 1; }
    fi
    [ "$expected_screen" = - ] || last_screen_shows "$dir/out" "$expected_screen"
}

for case in "${CASES[@]}"; do
    IFS='|' read -r description input expected_file expected_screen <<<"$case"
    e2e_check "$description: status 0" run_case "$input" "$expected_file" "$expected_screen"
done

e2e_finish
