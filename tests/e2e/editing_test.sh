# Number entry in the real terminal: the editing keys as tmux sends them,
# what the edited line shows and the value it gives; rejected lines and
# their messages; Ctrl+C in an entry.
# Usage: bash editing_test.sh /path/to/noimd
set -u
NOIMD="$(realpath "$1")"
# shellcheck source=tests/e2e/session_lib.sh
. "$(dirname "$0")/session_lib.sh"

PROMPT="Pi / dBm  :? "

# Tokens: tmux key names, anything else is typed as it stands.
send_tokens() {
    local token
    for token in "$@"; do
        case "$token" in
        Escape)
            # Esc erases the line; waiting for that keeps it from pairing
            # with the next key into Alt+key.
            session_keys Escape
            session_wait_row 12 "$(place 6 "$PROMPT")" || return 1
            ;;
        Home | End | IC | DC | C-Left | C-Right | C-End | BSpace | Tab | Left | Right | Space) session_keys "$token" ;;
        *) session_type "$token" ;;
        esac
    done
}

# tokens | the line as shown before Enter | the Pi line afterwards
CASES=(
    "123 Home 9|923|  923.0"
    "123 Home IC 9|9123| 9123.0"
    "123 Home IC 9 8|98123|98123.0"
    "123 Home DC|23|   23.0"
    "123 BSpace|12|   12.0"
    "456 Left Left BSpace|56|   56.0"
    "1.5 Home BSpace|.5|    0.5"
    "12.34 Home C-Right 9|12.94|   12.9"
    "12.34 C-Left 7|12.74|   12.7"
    "12.34 Home C-Right C-End|12.|   12.0"
    "999 Escape 45|45|   45.0"
    "1 Tab 5|1       5|   15.0"
    "12 Home End 3|123|  123.0"
    "12 Right 3|12 3|  123.0"
    "123 Home IC Right 9|193|  193.0"
    "7 Escape||    0.0"
)

DIR="$(e2e_tmpdir)"
LOG="$DIR/out.log"
session_start "$DIR"
e2e_tmux pipe-pane -t t -o "cat >> '$LOG'"
session_keys 1
e2e_check "panel 1" session_wait_marks 1
for case in "${CASES[@]}"; do
    IFS='|' read -r tokens shown value <<<"$case"
    session_keys i
    if ! session_wait_at 12 6 "$PROMPT"; then
        e2e_check "$tokens: i opens the entry's prompt" false
        continue
    fi
    # shellcheck disable=SC2086
    send_tokens $tokens
    e2e_check "$tokens: the line reads '$shown'" session_wait_row 12 "$(place 6 "$PROMPT$shown")"
    session_keys Enter
    e2e_check "$tokens: Pi is $value" session_wait_at 6 5 "1. Pi  =$value dBm" 12 6 "$(repeat ' ' 22)"
done
# The two modes show two cursor shapes (DECSCUSR n SP q).
shapes() { grep -ao $'\e\\[[0-9] q' "$LOG" | sort -u | wc -l; }
e2e_check "insert and overwrite showed different cursor shapes" [ "$(shapes)" -ge 2 ]
session_keys F7
e2e_check "F7 after the entries: status 0" [ "$(session_exit_status)" = 0 ]
e2e_check "the last entry (0) was saved" file_is "$DIR/noimd.dat" "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"

echo "rejected lines, on a fresh screen"
DIR="$(e2e_tmpdir)"
LOG="$DIR/out.log"
session_start "$DIR"
session_keys 1 i
session_wait_at 12 6 "$PROMPT"
session_type 1.2.3
session_keys Enter
e2e_check "1.2.3: Redo from start on row 14, row 13 left alone, the prompt again on row 15" \
    session_wait_rows 13 "" 14 "Redo from start" 15 "$PROMPT"
session_type 1E39
session_keys Enter
e2e_check "1E39: Overflow, Redo from start, the prompt again" \
    session_wait_rows 16 "" 17 "Overflow" 18 "Redo from start" 19 "$PROMPT"
session_type 1.5%
session_keys Enter
e2e_check "1.5%: Type mismatch, Redo from start, the prompt again" \
    session_wait_at 21 1 "Type mismatch-> Dynamic range:" 22 1 "Redo from start" 23 1 "$PROMPT "
session_type 5%
session_keys Enter
e2e_check "5%: Pi 5.0" session_wait_at 6 5 "1. Pi  =    5.0 dBm"
e2e_check "the rejected lines stay below the results" \
    session_wait_rows 19 "${PROMPT}1.5%" 22 "Redo from start" 23 "${PROMPT}5%"

echo "Ctrl+C in an entry"
e2e_tmux pipe-pane -t t -o "cat >> '$LOG'"
session_keys Space 2 n
session_wait_at 12 31 "NF / dB  :? "
session_type 12
e2e_check "typed 12" session_wait_at 12 31 "NF / dB  :? 12"
session_keys C-c
e2e_check "Ctrl+C ends with status 0" [ "$(session_exit_status)" = 0 ]
e2e_check "*Break* was written" grep -aq '\*Break\*' "$LOG"
e2e_check "terminal restored" session_restored
e2e_check "nothing saved: no noimd.dat" [ ! -e "$DIR/noimd.dat" ]

DIR="$(e2e_tmpdir)"
printf '1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\r\n' >"$DIR/noimd.dat"
cp "$DIR/noimd.dat" "$DIR/before"
session_start "$DIR"
session_keys 3 1
session_wait_at 13 56 "Poff / power unit:? "
session_type 99
session_keys C-c
e2e_check "Ctrl+C with a kept file: status 0" [ "$(session_exit_status)" = 0 ]
e2e_check "the kept file is byte for byte as before" same_bytes "$DIR/noimd.dat" "$DIR/before"

e2e_finish
