# Faults from outside while the program runs: the terminal shrinks below
# 80 x 30 in the middle of a typed number (down to 20 x 3), standard output
# cannot be written, and SIGTERM or SIGHUP arrive at the menu level or during
# an entry. Nothing typed may be lost, the
# terminal must be left as it was, and only F7 may write noimd.dat.
# Usage: bash faults_test.sh /path/to/noimd
set -u
NOIMD="$(realpath "$1")"
# shellcheck source=tests/e2e/session_lib.sh
. "$(dirname "$0")/session_lib.sh"

KEPT="20,-30,-60,-40,0,20,-80,2.4,10,2610,-130.5,.0625,15,10,1,10,20"

new_dir() {
    DIR="$(e2e_tmpdir)"
    dat_line "$KEPT" >"$DIR/noimd.dat"
    cp "$DIR/noimd.dat" "$DIR/before"
    LOG="$DIR/out.log"
}

echo "resize in the middle of a typed number"
new_dir
session_start "$DIR"
session_keys 2 b
session_wait_at 12 31 "B  / kHz  :? "
session_type 12.3
session_keys Left
e2e_check "half-typed 12.3" session_wait_at 12 31 "B  / kHz  :? 12.3"
BEFORE="$(e2e_capture)"
e2e_tmux resize-window -t t -x 60 -y 20
e2e_check "60 x 20: the notice" e2e_wait_text 'noimd needs 80 x 30; this terminal is 60 x 20'
# Typed while the notice shows: overwrites the 3 (the cursor was moved onto it).
session_type 4
e2e_tmux resize-window -t t -x 20 -y 3
notice_wrapped() { e2e_wait_text 'this terminal is' && [ "$(e2e_capture)" = $'noimd needs 80 x 30;\nthis terminal is\n20 x 3' ]; }
e2e_check "20 x 3: the notice wrapped over the three rows" notice_wrapped
e2e_tmux resize-window -t t -x 80 -y 30
same_screen_as_before() { session_wait_row 12 "$(rtrim "$(sed -n 12p <<<"$BEFORE")" | sed 's/12\.3$/12.4/')" &&
    diff <(e2e_capture | sed 12d) <(sed 12d <<<"$BEFORE") >&2; }
e2e_check "80 x 30 again: the same screen, the key typed while small in the line" same_screen_as_before
session_type 5
session_keys Enter
e2e_check "the entry finishes as 12.45" session_wait_at 6 31 "1. B   =  12.450 kHz"
e2e_check "and the panel recomputes" session_wait_at 14 31 "-> Pn  ="
session_keys Space
session_lone_escape
e2e_tmux resize-window -t t -x 70 -y 30
e2e_check "70 x 30 at the menu level: the notice" e2e_wait_text 'this terminal is 70 x 30'
e2e_tmux resize-window -t t -x 80 -y 30
e2e_check "80 x 30: the menu level with the results" session_wait_at 14 31 "-> Pn  =" 2 26 "---"
session_keys F7
e2e_check "F7 after the resizes: status 0" [ "$(session_exit_status)" = 0 ]
e2e_check "B 12.45 was saved" grep -q '^20,-30,-60,-40,[^,]*,[^,]*,[^,]*,12.45,' "$DIR/noimd.dat"

echo "output that cannot be written"
new_dir
e2e_start_server tmux-256color
# The terminal's modes as the shell finds them afterwards, then the status.
e2e_new_session "$DIR" "$NOIMD" '>/dev/full; s=$?; echo MODES=$(stty -a | grep -Eo "(^| )-?(icanon|echo|opost)( |$)" | tr -d " " | sort | paste -sd" "); (exit $s)'
e2e_check "standard output on /dev/full: status 1" [ "$(session_exit_status)" = 1 ]
e2e_check "one line on standard error" e2e_wait_text '^noimd: cannot write to standard output: No space left on device$'
e2e_check "the terminal's modes given back" e2e_wait_text '^MODES=echo icanon opost$'
e2e_check "nothing saved" cmp -s "$DIR/noimd.dat" "$DIR/before"

# The bytes written after offset $2 of the log hold the restore sequence:
# cursor shape back to the default, attributes reset, cursor shown, the
# normal screen back. (The Alt-key mode is switched only where the terminal
# answers that it is off; tmux gives no answer, so it is left alone here.)
restore_bytes_seen() {
    local sequence missing deadline
    deadline="$(e2e_deadline)"
    while :; do
        missing=""
        for sequence in $'\e[0 q' $'\e[0m' $'\e[?25h' $'\e[?1049l'; do
            tail -c +"$(($2 + 1))" "$1" | grep -aqF -- "$sequence" || missing+=" ESC${sequence#?}"
        done
        [ -z "$missing" ] && return 0
        [ "$(e2e_now_ms)" -ge "$deadline" ] && break
        sleep 0.03
    done
    echo "    not seen after the signal:$missing" >&2
    return 1
}

# The size of a log that tmux has stopped adding to.
settled_size() {
    local size previous=-1
    while size="$(stat -c %s "$1")" && [ "$size" != "$previous" ]; do
        previous="$size"
        sleep 0.1
    done
    echo "$size"
}

for SIGNAL in TERM HUP; do
    for WHERE in menu entry; do
        echo "SIG$SIGNAL at the $WHERE"
        new_dir
        session_start "$DIR"
        e2e_tmux pipe-pane -t t -o "cat >> '$LOG'"
        # A changed value in memory, so that a save would show.
        session_keys 1 i
        session_wait_at 12 6 "Pi / dBm  :? "
        session_type -33
        session_keys Enter
        session_wait_at 6 5 "1. Pi  =  -33.0 dBm"
        if [ "$WHERE" = entry ]; then
            session_keys m
            session_wait_at 12 6 "IM / dBc  :? "
            session_type 7
            e2e_check "an entry open with 7 typed" session_wait_at 12 6 "IM / dBc  :? 7"
        else
            session_keys Space
            e2e_check "at the menu level" session_wait_marks menu
        fi
        e2e_check "the cursor is $([ "$WHERE" = entry ] && echo shown || echo hidden)" \
            [ "$(e2e_format '#{cursor_flag}')" = "$([ "$WHERE" = entry ] && echo 1 || echo 0)" ]
        PID="$(session_pid)"
        OFFSET="$(settled_size "$LOG")"
        kill -s "$SIGNAL" "$PID"
        STATUS="$(session_exit_status)"
        e2e_check "the process ends (status $STATUS)" \
            [ "$STATUS" = $((128 + $(kill -l "$SIGNAL"))) ] || [ "$STATUS" = 0 ]
        e2e_check "normal screen, cursor shown" session_restored
        e2e_check "cursor shape, attributes, cursor and screen reset in the byte log" restore_bytes_seen "$LOG" "$OFFSET"
        e2e_check "noimd.dat byte for byte as before" same_bytes "$DIR/noimd.dat" "$DIR/before"
        e2e_check "no other file left in the directory" [ "$(ls "$DIR" | sort | tr '\n' ' ')" = "before noimd.dat out.log " ]
    done
done

e2e_finish
