# The colours of the main screen as tmux stores them, under terminal
# descriptions of each colour depth: 24-bit RGB, the 256-colour cube and grey
# ramp, and the sixteen basic colours.
# Usage: bash colors_test.sh /path/to/noimd
set -u
NOIMD="$(realpath "$1")"
# shellcheck source=tests/e2e/session_lib.sh
. "$(dirname "$0")/session_lib.sh"
e2e_require infocmp

# Worked out by hand from the 6-bit levels, 8-bit = round(L * 255 / 63):
#   attribute  levels      8-bit          256: cube (0,95,135,175,215,255) or grey 8+10k    16: nearest PC colour
#   0 (back)   0, 0,40     0,  0,162      0,0,175 = 19                                      blue        = 4
#   3 (bar)    0,50,40     0,202,162      0,215,175 = 43                                    cyan        = 6
#   4 (prompt) 50,50,35    202,202,142    215,215,135 = 186                                 light grey  = 7
#   7 (text)   42,42,42    170,170,170    grey 168 = 248 (cube 175s lie farther)            light grey  = 7
#   14 (shade) 50,50,0     202,202,0      215,215,0 = 184                                   yellow (63,63,21) = bright 3
declare -A DIRECT=([0]="48;2;0;0;162" [3]="38;2;0;202;162" [4]="38;2;202;202;142" [7]="38;2;170;170;170" [14]="38;2;202;202;0")
declare -A CUBE=([0]="48;5;19" [3]="38;5;43" [4]="38;5;186" [7]="38;5;248" [14]="38;5;184")
declare -A BASIC=([0]="44" [3]="36" [4]="37" [7]="37" [14]="93")

# Cells that were written, with the attribute each is drawn in ("-": a blank,
# only its background counts).
CELLS=(
    "1 1 14 the shade left of the title"
    "1 80 14 the shade at the right edge"
    "1 25 - the blank that opens the title (a blank shows no foreground)"
    "1 26 3 the title"
    "2 26 7 the title underline"
    "4 5 7 a panel heading"
    "6 18 7 a value"
    "21 14 7 the dynamic-range label"
    "29 1 14 the underline row"
    "30 5 3 the key bar"
    "30 75 3 the end of the key bar"
)

check_cell() {
    local row="$1" col="$2" attribute="$3" got
    local -n table="$4"
    got="$(session_cell_sgr "$row" "$col")"
    if [ "$attribute" = - ]; then
        [ "${got#*|}" = "${table[0]}" ] && return 0
    else
        [ "$got" = "${table[$attribute]}|${table[0]}" ] && return 0
    fi
    echo "    row $row, column $col: '$got', expected '${table[$attribute]:-any}|${table[0]}'" >&2
    return 1
}

# Every cell the capture shows is on the background colour.
one_background() {
    local -n table="$1"
    local others
    others="$(session_all_sgr | cut -d'|' -f2 | sort -u | grep -vx -- "${table[0]}")"
    [ -z "$others" ] && return 0
    echo "    other backgrounds: $others" >&2
    return 1
}

for entry in tmux-direct:DIRECT xterm-direct:DIRECT tmux-256color:CUBE xterm-256color:CUBE screen-16color:BASIC; do
    SESSION_TERM="${entry%:*}" TABLE="${entry#*:}"
    echo "TERM=$SESSION_TERM"
    if ! infocmp "$SESSION_TERM" >/dev/null 2>&1; then
        echo "  skipped: no terminfo entry (ncurses-term)"
        continue
    fi
    DIR="$(e2e_tmpdir)"
    session_start "$DIR"
    for cell in "${CELLS[@]}"; do
        read -r row col attribute what <<<"$cell"
        e2e_check "$what: attribute $attribute" check_cell "$row" "$col" "$attribute" "$TABLE"
    done
    session_keys 1 i
    session_wait_at 12 6 "Pi / dBm  :? "
    session_type 5
    session_wait_at 12 6 "Pi / dBm  :? 5"
    e2e_check "the prompt: attribute 4" check_cell 12 6 4 "$TABLE"
    e2e_check "the typed digit: attribute 4" check_cell 12 19 4 "$TABLE"
    session_keys Enter
    session_wait_at 6 5 "1. Pi  =    5.0 dBm"
    e2e_check "the value reprinted: attribute 7" check_cell 6 18 7 "$TABLE"
    e2e_check "a result line: attribute 7" check_cell 14 4 7 "$TABLE"
    e2e_check "one background on every written cell" one_background "$TABLE"
    session_keys A
    e2e_check "A ends with status 0" [ "$(session_exit_status)" = 0 ]
done

e2e_finish
