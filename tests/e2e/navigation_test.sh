# The start-up screen and the moves between the menu level and the three
# panels, with keys sent as a terminal sends them: first straight into tmux,
# then through GNU screen inside tmux, which re-encodes every key in its own
# terminal's forms.
# Usage: bash navigation_test.sh /path/to/noimd
set -u
NOIMD="$(realpath "$1")"
# shellcheck source=tests/e2e/session_lib.sh
. "$(dirname "$0")/session_lib.sh"

# The whole screen of a first run (no noimd.dat): every input zero in its template.
declare -A STARTUP=(
    [1]="$(repeat ░ 24) RX Noise & IMD Calculations $(repeat ░ 27)"
    [2]="$(repeat ' ' 25)$(repeat - 27)"
    [4]="$(place 5 '1. IMD, two tone' 31 '2. Noise floor' 56 '3. NF measurement')"
    [6]="$(place 5 '1. Pi  =    0.0 dBm' 31 '1. B   =   0.000 kHz' 56 '1. Poff=   0.00')"
    [7]="$(place 5 '2. IM  =    0.0 dBc' 31 '2. NF  =    0.00 dB' 56 '2. Pon =   0.00')"
    [8]="$(place 5 '3. G   =    0.0 dB' 31 '3. T   =     0.0 K' 56 '3. ENR =   0.00 dB')"
    [10]="$(place 5 '4. Pix =    0.0 dBm' 56 '4. NF2 =   0.00 dB')"
    [11]="$(place 56 '5. G1  =   0.00 dB')"
    [21]="$(place 14 '-> Dynamic range:')"
    [29]="$(repeat _ 80)"
    [30]='    < F1 > : info            < F7 > : exit                            QELTA'
)

startup_screen_shown() {
    local row
    for row in $(seq 1 30); do
        session_wait_row "$row" "${STARTUP[$row]:-}" || return 1
    done
}

# Everything but the two mark rows is still the start-up screen.
only_marks_changed() {
    local row screen line
    screen="$(e2e_capture)"
    for row in $(seq 1 30); do
        case "$row" in 2 | 5) continue ;; esac
        line="$(rtrim "$(sed -n "${row}p" <<<"$screen")")"
        if [ "$line" != "${STARTUP[$row]:-}" ]; then
            echo "    row $row changed: '$line'" >&2
            return 1
        fi
    done
}

# Each step: tmux key names sent in one go, then the state whose marks must
# show. Keys that do nothing in a state go in front of one that does, so
# the step is seen to be over.
STEPS=(
    "Up Right Left Space Enter BTab Home End NPage IC DC C-Left a 2|2"
    "Right|3"
    "Right|1"
    "Left|3"
    "Left|2"
    "Left|1"
    "Tab|2"
    "Tab|3"
    "Tab|1"
    "BTab Home End NPage IC DC C-End a Space|menu"
    "Tab|1"
    "M|2"
    "K|1"
    "Escape|menu"
    "Down|2"
    "Space|menu"
    "3|3"
    "Up Down H P Escape|menu"
    "P|2"
    "Escape|menu"
    "1|1"
    "Space|menu"
)

run_steps() {
    local step keys state
    for step in "${STEPS[@]}"; do
        keys="${step%|*}" state="${step#*|}"
        # shellcheck disable=SC2086
        session_keys $keys
        e2e_check "$1: $keys -> $state" session_wait_marks "$state"
    done
    # A lone Esc at the menu level does nothing either.
    session_lone_escape
    session_keys 2
    e2e_check "$1: Escape at the menu level, then 2 -> 2" session_wait_marks 2
    e2e_check "$1: nothing but the marks changed on the way" only_marks_changed
}

echo "tmux, TERM=tmux-256color"
DIR="$(e2e_tmpdir)"
session_start "$DIR"
e2e_check "start-up: the whole first-run screen" startup_screen_shown
e2e_check "start-up: alternate screen, cursor hidden" \
    e2e_wait_format '#{alternate_on} #{cursor_flag}' '1 0'
run_steps tmux
session_keys F7
e2e_check "F7 from panel 2 ends with status 0" [ "$(session_exit_status)" = 0 ]
e2e_check "terminal restored after F7" session_restored
e2e_check "F7 wrote noimd.dat" file_is "$DIR/noimd.dat" "$(repeat '0,' 16)0"

echo "GNU screen inside tmux"
if command -v screen >/dev/null; then
    DIR="$(e2e_tmpdir)"
    SCREEN_SOCKETS="$(e2e_tmpdir)"
    chmod 700 "$SCREEN_SOCKETS"
    # screen holds back an Esc for its own key map (maptimeout, 300 ms).
    ESC_PAUSE=0.8
    session_start "$DIR" env SCREENDIR="$SCREEN_SOCKETS" screen -q -c /dev/null
    e2e_check "screen: the whole first-run screen" startup_screen_shown
    run_steps screen
    session_keys A
    e2e_check "screen: A ends the program and screen with status 0" [ "$(session_exit_status)" = 0 ]
    e2e_check "screen: noimd.dat written" file_is "$DIR/noimd.dat" "$(repeat '0,' 16)0"
else
    echo "  skipped: screen is not installed"
fi

e2e_finish
