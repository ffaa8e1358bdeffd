# The information pages (F1, turning, the cycle, the ways back) and the
# screen blanking (Ctrl+U, Alt+Y) with the key that wakes it handled.
# Usage: bash info_blank_test.sh /path/to/noimd
set -u
NOIMD="$(realpath "$1")"
# shellcheck source=tests/e2e/session_lib.sh
. "$(dirname "$0")/session_lib.sh"

# One row that only its page has.
PAGE_ROW=(0 2 3 4 3 3 2)
PAGE_TEXT=(
    ""
    "      ****        Information of the program  NOIMD.1        ****"
    "    How to use in general:"
    "    1. IMD, two tone measurement"
    "    2. Noise floor"
    "    3. NF, Y-ratio  measurement"
    "             ****         A note to the user           ****"
)
page_shown() { session_wait_row "${PAGE_ROW[$1]}" "${PAGE_TEXT[$1]}"; }

# Nothing at all on the pane.
pane_blank() {
    local deadline previous="" current
    deadline="$(e2e_deadline)"
    while [ "$(e2e_now_ms)" -lt "$deadline" ]; do
        current="$(e2e_capture)"
        if [ "$current" = "$previous" ] && ! grep -q '[^ ]' <<<"$current"; then return 0; fi
        previous="$current"
        sleep 0.03
    done
    echo "    the pane is not blank:" >&2
    e2e_capture | sed 's/^/    | /' >&2
    return 1
}

# A first start: no noise floor yet, so the dynamic range's place stays blank.
IMD_RESULTS=(14 4 "-> IP3i =    0.0 dBm" 15 4 "-> IP3o =    0.0 dBm" 21 39 "          ")
# The main screen as a rebuild leaves it: inputs, no results, the menu marks.
rebuilt_at_menu() {
    local row
    session_wait_marks menu || return 1
    session_wait_rows 6 "$(place 5 '1. Pi  =    0.0 dBm' 31 '1. B   =   0.000 kHz' 56 '1. Poff=   0.00')" \
        21 "$(place 14 '-> Dynamic range:')" 30 '    < F1 > : info            < F7 > : exit                            QELTA' ||
        return 1
    for row in $(seq 12 20); do session_wait_row "$row" "" || return 1; done
}

DIR="$(e2e_tmpdir)"
LOG="$DIR/out.log"
session_start "$DIR"
e2e_tmux pipe-pane -t t -o "cat >> '$LOG'"

echo "information pages"
session_keys 1 Enter
e2e_check "panel 1 recomputed: results on the screen" session_wait_at "${IMD_RESULTS[@]}"
session_keys F1
e2e_check "F1: page 1" page_shown 1
e2e_check "page 1: its last line on row 27; rows 29 and 30 blank" session_wait_rows \
    27 "                                                   (esc. out  spacebar more)" 28 "" 29 "" 30 ""
# Each step: keys that must not turn the page, then one that turns it.
TURNS=(
    "NPage|2"
    "Space|3"
    "q a Enter Up Down Left Right Home F1 C-u M-y BTab Q|4"
    "NPage|5"
    "Space|6"
    "NPage|1"
    "Space|2"
)
for turn in "${TURNS[@]}"; do
    keys="${turn%|*}" page="${turn#*|}"
    # shellcheck disable=SC2086
    session_keys $keys
    e2e_check "$keys -> page $page" page_shown "$page"
done
e2e_check "page 2: the blanking key shown as its glyph" \
    session_wait_row 14 "    Use  § to black the screen      ( any other key back )"
session_keys Escape
e2e_check "Escape: back at the menu level, results gone" rebuilt_at_menu

session_keys 2 F1
e2e_check "F1 from panel 2: page 1 again" page_shown 1
session_keys Space Space Space
e2e_check "three spaces typed ahead: page 4" page_shown 4
session_keys F7
e2e_check "F7 on a page: back at the menu level, not ended" rebuilt_at_menu
session_keys F1
e2e_check "F1: page 1" page_shown 1
session_keys A
e2e_check "A on a page: back at the menu level" rebuilt_at_menu
e2e_check "the program still runs" alive "$(session_pid)"

echo "blanking"
session_keys 1 Enter
e2e_check "panel 1 results again" session_wait_at "${IMD_RESULTS[@]}"
: >"$LOG"
session_keys C-u
e2e_check "Ctrl+U: nothing left on the screen" pane_blank
e2e_check "Ctrl+U: no cursor" [ "$(e2e_format '#{cursor_flag}')" = 0 ]
# Black is 16 in the 256-colour cube (0 to 15 follow the user's theme).
e2e_check "Ctrl+U: the screen painted black" e2e_wait_file "$LOG" '48;5;16[m;]'
session_keys 1
e2e_check "1 wakes it: rebuilt, then panel 1 opened" session_wait_marks 1
e2e_check "1 wakes it: no results left" session_wait_rows 14 "" 15 "" 21 "$(place 14 '-> Dynamic range:')"
session_keys M-y
e2e_check "Alt+Y blanks as Ctrl+U does" pane_blank
session_keys 2
e2e_check "2 wakes it: rebuilt, then panel 2 opened" session_wait_marks 2
session_keys C-u
e2e_check "Ctrl+U in panel 2" pane_blank
session_keys x
e2e_check "x wakes it: rebuilt at the menu level, x does nothing there" rebuilt_at_menu
session_keys C-u
e2e_check "Ctrl+U at the menu level" pane_blank
session_keys F7
e2e_check "F7 wakes it and then ends the program: status 0" [ "$(session_exit_status)" = 0 ]
e2e_check "terminal restored" session_restored
e2e_check "F7 after the blanking saved the values" file_is "$DIR/noimd.dat" "$(repeat '0,' 16)0"

e2e_finish
