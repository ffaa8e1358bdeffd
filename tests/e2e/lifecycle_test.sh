# The real program in tmux, once per terminal description: start-up screen,
# the ways out (F7's stand-in "A", SIGTERM, SIGHUP), a stop and continue,
# and a terminal that shrinks below 80 x 30 and grows back, also mid-entry.
# Then the blanking in tmux, which has no kitty keyboard protocol.
# Usage: bash lifecycle_test.sh /path/to/noimd
set -u
NOIMD="$(realpath "$1")"
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"
e2e_require infocmp

# What the start-up background (palette entry 0: blue level 40 of 63, that is
# 0,0,162) looks like in each colour mode.
declare -A BACKGROUND=(
    [tmux-256color]=$'\e\\[[0-9;]*48;5;19m'
    [screen-16color]=$'\e\\[[0-9;]*44m'
    [tmux-direct]=$'\e\\[[0-9;]*48;2;0;0;162m'
)

restored() { [ "$(e2e_format '#{alternate_on} #{cursor_flag}')" = "0 1" ]; }
exit_shown() { e2e_wait_text "^EXIT=$1\$"; }
no_file() { [ ! -e "$1" ]; }
not_in_log() { ! grep -qF -- "$1" "$2"; }
stopped() {
    local deadline
    deadline="$(e2e_deadline)"
    while [ "$(e2e_now_ms)" -lt "$deadline" ]; do
        case "$(ps -o stat= -p "$1")" in T*) return 0 ;; esac
        sleep 0.03
    done
    return 1
}

# True when process $1 sleeps in poll(): waiting for input with nothing of
# its terminal left unread (poll would return at once otherwise). The kernel
# names the wait in wchan; where it hides it (0), the system call number
# tells (poll or ppoll).
waiting_in_poll() {
    local state wchan call
    state="$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)"
    [ "$state" = S ] || return 1
    wchan="$(cat "/proc/$1/wchan" 2>/dev/null)"
    case "$wchan" in *poll*) return 0 ;; 0 | "") ;; *) return 1 ;; esac
    call="$(cut -d' ' -f1 "/proc/$1/syscall" 2>/dev/null)"
    case "$(uname -m):$call" in x86_64:7 | x86_64:271 | aarch64:73) return 0 ;; esac
    return 1
}
# Until noimd has sat in its wait for a key in three samples in a row: it
# has read and handled everything typed so far.
idle_in_wait() {
    local pid deadline calm=0
    pid="$(e2e_child_pid noimd)"
    [ -n "$pid" ] || return 1
    deadline="$(e2e_deadline)"
    while [ "$(e2e_now_ms)" -lt "$deadline" ]; do
        if waiting_in_poll "$pid"; then
            calm=$((calm + 1))
            [ "$calm" -ge 3 ] && return 0
        else
            calm=0
        fi
        sleep 0.03
    done
    return 1
}

start() {
    DIR="$(e2e_tmpdir)"
    e2e_start_server "$1"
    e2e_new_session "$DIR" "$NOIMD"
    e2e_wait_format '#{alternate_on}' 1 && e2e_wait_text 'IMD'
}

for TERMINAL in tmux-256color screen-16color tmux-direct; do
    echo "TERM=$TERMINAL"
    infocmp "$TERMINAL" >/dev/null 2>&1 || { echo "  skipped: no terminfo entry"; continue; }

    e2e_check "start-up: alternate screen, cursor hidden, screen drawn" start "$TERMINAL"
    e2e_check "start-up: cursor hidden" [ "$(e2e_format '#{cursor_flag}')" = 0 ]
    e2e_check "start-up: background in the terminal's colour mode" \
        e2e_wait_text "${BACKGROUND[$TERMINAL]}" -e
    e2e_tmux send-keys -t t A
    e2e_check "A: ends with status 0" exit_shown 0
    e2e_check "A: normal screen and cursor back" restored
    e2e_check "A: noimd.dat written" e2e_wait_file "$DIR/noimd.dat" ','

    for SIGNAL in TERM HUP; do
        start "$TERMINAL"
        kill -s "$SIGNAL" "$(e2e_child_pid noimd)"
        e2e_check "SIG$SIGNAL: the process dies of it" exit_shown $((128 + $(kill -l "$SIGNAL")))
        e2e_check "SIG$SIGNAL: normal screen and cursor back" restored
        e2e_check "SIG$SIGNAL: noimd.dat untouched" no_file "$DIR/noimd.dat"
    done

    start "$TERMINAL"
    PID="$(e2e_child_pid noimd)"
    kill -s TSTP "$PID"
    e2e_check "SIGTSTP: terminal given back while stopped" e2e_wait_format '#{alternate_on} #{cursor_flag}' '0 1'
    e2e_check "SIGTSTP: the process is stopped" stopped "$PID"
    kill -s CONT "$PID"
    e2e_check "SIGCONT: alternate screen again" e2e_wait_format '#{alternate_on}' 1
    e2e_check "SIGCONT: the main screen is back" e2e_wait_text 'Noise floor'
    e2e_tmux send-keys -t t A
    e2e_check "after a stop: A still ends with status 0" exit_shown 0

    start "$TERMINAL"
    e2e_tmux resize-window -t t -x 60 -y 20
    e2e_check "60 x 20: the notice" e2e_wait_text '^noimd needs 80 x 30; this terminal is 60 x 20'
    e2e_tmux resize-window -t t -x 79 -y 30
    e2e_check "79 x 30: still the notice" e2e_wait_text '^noimd needs 80 x 30; this terminal is 79 x 30'
    e2e_tmux resize-window -t t -x 80 -y 30
    e2e_check "80 x 30 again: the whole screen" e2e_wait_text 'NF measurement'
    e2e_check "80 x 30 again: no notice left" e2e_wait_no_text 'noimd needs'
    e2e_tmux resize-window -t t -x 100 -y 40
    e2e_check "100 x 40: the screen at the top left" e2e_wait_text '^ +1\. IMD, two tone'

    # Resizing in the middle of a typed number loses nothing of it.
    e2e_tmux resize-window -t t -x 80 -y 30
    LOG="$DIR/out.log"
    e2e_tmux pipe-pane -t t -o "cat >> '$LOG'"
    e2e_tmux send-keys -t t 2
    e2e_tmux send-keys -t t n
    e2e_check "entry: the prompt" e2e_wait_text 'NF / dB'
    e2e_tmux send-keys -t t 6
    e2e_check "entry: cursor shown for editing" e2e_wait_format '#{cursor_flag}' 1
    e2e_tmux resize-window -t t -x 50 -y 10
    e2e_check "entry, 50 x 10: the notice" e2e_wait_text 'this terminal is 50 x 10'
    e2e_tmux resize-window -t t -x 80 -y 30
    e2e_check "entry, 80 x 30 again: the typed digit is still there" e2e_wait_text 'NF / dB *: *\? 6'
    e2e_tmux send-keys -t t Enter
    e2e_check "entry: the number was taken" e2e_wait_text 'NF += +6\.00 dB'
    e2e_check "entry: the cursor was an underline (overwrite mode)" grep -q $'\e\\[4 q' "$LOG"
    e2e_tmux send-keys -t t A
    e2e_check "after resizing: A ends with status 0" exit_shown 0
    e2e_check "after resizing: normal screen and cursor back" restored
done

echo "TERM=tmux-256color: blanking"
blank_shown() { e2e_wait_no_text '[^ ]'; }
start tmux-256color
LOG="$DIR/out.log"
e2e_tmux pipe-pane -t t -o "cat >> '$LOG'"
e2e_tmux send-keys -t t C-u 1
e2e_check "Ctrl+U with 1 typed after it at once: blank" blank_shown
e2e_check "noimd waits for a key with all input read" idle_in_wait
e2e_check "the 1 typed before the blanking did not end it" blank_shown
e2e_tmux send-keys -t t z
e2e_check "the next key ends it; the queued 1 opens panel 1" e2e_wait_text '^    -------------------'
e2e_check "no keyboard flags pushed where the protocol is absent" not_in_log $'\e[>' "$LOG"
# Keys that go down without giving a key press end the blanking all the same.
for KEY in C-Space 'M-,'; do
    e2e_tmux send-keys -t t C-u
    e2e_check "Ctrl+U: blank again" blank_shown
    e2e_tmux send-keys -t t "$KEY"
    e2e_check "$KEY ends it: the main screen is back" e2e_wait_text 'NF measurement'
done
e2e_tmux send-keys -t t A
e2e_check "after the blanking: A ends with status 0" exit_shown 0
e2e_check "no answer to the start-up queries reached the shell" e2e_wait_no_text '\[\?|62c|1;2c'

echo "TERM=tmux-256color: other starts"
DIR="$(e2e_tmpdir)"
e2e_start_server tmux-256color
e2e_new_session "$DIR" env TERM=dumb "$NOIMD"
e2e_check "TERM=dumb: refused with a message and status 1" \
    e2e_wait_text '^noimd: this terminal \(TERM=dumb\) cannot address the cursor$'
e2e_check "TERM=dumb: status 1" exit_shown 1
e2e_check "TERM=dumb: nothing else was drawn" [ "$(e2e_format '#{alternate_on}')" = 0 ]

DIR="$(e2e_tmpdir)"
e2e_start_server tmux-256color
e2e_new_session "$DIR" "printf 2A | $NOIMD"
e2e_check "piped keys: the whole input is used, status 0" exit_shown 0
e2e_check "piped keys: the terminal is restored" restored
e2e_check "piped keys: A saved the values" e2e_wait_file "$DIR/noimd.dat" ','

# No locale in the environment at all: the glyphs still come out as UTF-8.
start_without_locale() {
    DIR="$(e2e_tmpdir)"
    e2e_start_server tmux-256color
    e2e_new_session "$DIR" env -u LANG -u LC_ALL -u LC_CTYPE "$NOIMD"
    e2e_wait_format '#{alternate_on}' 1 && e2e_wait_text $'\u2591\u2591\u2591'
}
e2e_check "no locale named: the light shade is drawn" start_without_locale
e2e_tmux send-keys -t t A
e2e_check "no locale named: A ends with status 0" exit_shown 0

# A closed standard input is an input that has ended, not one that never
# comes: the run ends at once with status 0 and saves nothing.
closed_input_ends() {
    local dir
    dir="$(e2e_tmpdir)"
    (cd "$dir" && timeout 5 "$NOIMD" <&- >/dev/null 2>&1) && no_file "$dir/noimd.dat"
}
e2e_check "closed standard input: ends with status 0, nothing saved" closed_input_ends

e2e_finish
